/*
 * The relief custom option: names and abbreviations in matching order, the
 * refusal message, and printing back.  The four Lang procedures the unit
 * uses are stood in for here: a value is its text, the result a string.
 */
#include <gtest/gtest.h>
#include <stdarg.h>
#include <string.h>
#include <string>
#include "juxInt.h"

namespace {
std::string result; // the stand-in interpreter result
// Owns the characters behind the value LangNewStringValue returns, so a value is good only until
// the next one is made.
std::string printed; // the text of the last value made
} // namespace

// A null value reads as empty text, so callers may use the result without a check of their own.
extern "C" const char *LangValueToString(Arg value) { return value ? (const char *)value : ""; }

extern "C" void Zel_ResetResult(LangInterp *) { result.clear(); }

// Appends the strings with nothing between them. The argument list must end in a null pointer,
// since that alone stops the loop.
extern "C" int Zel_AppendToResult(LangInterp *interp, ...) {
    va_list ap;
    va_start(ap, interp);
    const char *text;
    while ((text = va_arg(ap, const char *)) != NULL) result += text;
    va_end(ap);
    return 0;
}

// Copies the text first, so the value does not depend on the caller's buffer.
extern "C" Arg LangNewStringValue(const char *text) {
    printed = text;
    return (Arg)printed.c_str();
}

namespace {

// The fields on either side of relief act as guards: a store at a wrong offset or of a wrong width
// would change one of them.
struct Record {
    int before;
    int relief;
    int after;
};

int Parse(Record *rec, const char *text) {
    return JuxReliefOptionParse(nullptr, nullptr, nullptr, (Arg)text, (char *)rec, (int)offsetof(Record, relief));
}

TEST(JuxReliefOptionTest, NamesAndAbbreviationsInMatchingOrder) {
    // An abbreviation goes to the first name it begins in matching order: "r" gives raised
    // although ridge fits too, so ridge needs "ri", and "so" is needed to get past sunken. Empty
    // text begins every name and so takes the first, raised.
    static const struct {
        const char *text;
        int relief;
    } cases[] = {
        {"raised", JUX_RELIEF_RAISED}, {"flat", JUX_RELIEF_FLAT},     {"sunken", JUX_RELIEF_SUNKEN},
        {"groove", JUX_RELIEF_GROOVE}, {"ridge", JUX_RELIEF_RIDGE},   {"solid", JUX_RELIEF_SOLID},
        {"", JUX_RELIEF_RAISED},       {"r", JUX_RELIEF_RAISED},      {"ri", JUX_RELIEF_RIDGE},
        {"s", JUX_RELIEF_SUNKEN},      {"so", JUX_RELIEF_SOLID},      {"g", JUX_RELIEF_GROOVE},
    };
    for (const auto &c : cases) {
        Record rec = {7, 0, 9};
        EXPECT_EQ(Parse(&rec, c.text), ZEL_OK) << c.text;
        EXPECT_EQ(rec.relief, c.relief) << c.text;
        EXPECT_EQ(rec.before + rec.after, 16) << "only the field is written";
    }
}

TEST(JuxReliefOptionTest, OtherTextsAreRefusedAndLeaveTheField) {
    // These fail for different reasons: no such name, extra letters after a full name, a capital
    // letter, and a space inside a name.
    for (const char *text : {"bogus", "raisedx", "Raised", "sunk en"}) {
        Record rec = {0, JUX_RELIEF_FLAT, 0};
        // Old text in the result shows that the parser resets it before appending its message.
        result = "stale";
        EXPECT_EQ(Parse(&rec, text), ZEL_ERROR) << text;
        EXPECT_EQ(rec.relief, JUX_RELIEF_FLAT) << text;
        EXPECT_EQ(result, std::string("bad relief type \"") + text +
                              "\":  must be flat, groove, raised, ridge, solid or sunken");
    }
}

TEST(JuxReliefOptionTest, PrintsTheNameOrUnknown) {
    static const struct {
        int relief;
        const char *text;
    } cases[] = {{JUX_RELIEF_RAISED, "raised"}, {JUX_RELIEF_SOLID, "solid"}, {JUX_RELIEF_GROOVE, "groove"},
                 {0, "unknown"}, {3, "unknown"}};
    for (const auto &c : cases) {
        Record rec = {0, c.relief, 0};
        // Starts at the opposite value, so the check below passes only if the printer sets it.
        Zel_FreeProc *freeProc = ZEL_DYNAMIC;
        Arg value = JuxReliefOptionPrint(nullptr, nullptr, (char *)&rec, (int)offsetof(Record, relief), &freeProc);
        EXPECT_STREQ((const char *)value, c.text);
        EXPECT_EQ(freeProc, ZEL_STATIC) << "nothing for the caller to free";
    }
}

} // namespace
