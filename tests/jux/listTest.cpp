/*
 * The Jux core's intrusive lists: appending, iterating while deleting,
 * inserting before the iterator, find/remove and range deletion, for lists
 * linked at an offset and for simple lists linked through the first word.
 * Every test also checks the header's own consistency (count, head, tail).
 */
#include <gtest/gtest.h>
#include <stddef.h>
#include <string>
#include <vector>
#include "juxInt.h"

namespace {

// A record linked through a field that is not its first: the offset matters.
struct Item {
    int id;
    Item *next;
};
const Jux_ListInfo itemInfo = {(int)offsetof(Item, next), -1};

// A record of a simple list: the link is the first word.
struct SimpleItem {
    SimpleItem *next;
    int id;
};

// The ids of a list from head to tail, with its header checked on the way:
// the count matches the walk, the tail is the last item and ends the chain.
template <typename T> std::vector<int> Walk(const Jux_List &list) {
    std::vector<int> ids;
    T *last = nullptr;
    for (T *p = (T *)list.head; p; p = p->next) {
        ids.push_back(p->id);
        last = p;
        if (ids.size() > 100) {
            ADD_FAILURE() << "the chain does not end";
            break;
        }
    }
    EXPECT_EQ(list.numItems, (int)ids.size()) << "count";
    EXPECT_EQ(list.tail, (void *)last) << "tail";
    if (last) {
        EXPECT_EQ(last->next, nullptr) << "the tail's next";
    }
    return ids;
}

using Ids = std::vector<int>;

class JuxListTest : public ::testing::Test {
  protected:
    Item items[6];
    Jux_List list;
    Jux_ListIterator li;

    void SetUp() override {
        for (int i = 0; i < 6; i++) items[i] = {i, (Item *)&items[5]}; // stale links must not matter
        Jux_ListInit(&list);
        Jux_ListIterInit(&li);
    }
    // A list of the first n items, in order.
    void Fill(int n) {
        for (int i = 0; i < n; i++) Jux_ListAppend(&itemInfo, &list, &items[i], 0);
    }
    Ids Contents() { return Walk<Item>(list); }
    int Current() { return li.curr ? ((Item *)li.curr)->id : -1; }
};

TEST_F(JuxListTest, AppendKeepsOrderAndIgnoresListedItems) {
    Jux_ListStart(&itemInfo, &list, &li);
    EXPECT_EQ(li.curr, nullptr) << "an empty list starts past the end";
    Fill(4);
    EXPECT_EQ(Contents(), (Ids{0, 1, 2, 3}));
    for (int i : {0, 2, 3}) {
        Jux_ListAppend(&itemInfo, &list, &items[i], 0);
        EXPECT_EQ(Contents(), (Ids{0, 1, 2, 3})) << "appending listed item " << i << " again";
    }
}

TEST_F(JuxListTest, AppendOfNewItemsLinksThemWithoutASearch) {
    for (int i = 0; i < 4; i++) Jux_ListAppend(&itemInfo, &list, &items[i], JUX_LIST_NEW);
    EXPECT_EQ(Contents(), (Ids{0, 1, 2, 3}));
    EXPECT_EQ(list.numItems, 4);
    EXPECT_EQ(list.tail, &items[3]);
}

// Loops that delete as they go visit every item once and leave exactly the
// items kept.
TEST_F(JuxListTest, DeletingWhileIteratingVisitsEveryItemOnce) {
    static const struct {
        const char *name;
        bool (*drop)(int id);
        Ids kept;
    } cases[] = {
        {"every item", [](int) { return true; }, {}},
        {"the head", [](int id) { return id == 0; }, {1, 2, 3, 4}},
        {"the tail", [](int id) { return id == 4; }, {0, 1, 2, 3}},
        {"a middle item", [](int id) { return id == 2; }, {0, 1, 3, 4}},
        {"alternate items", [](int id) { return id % 2 == 0; }, {1, 3}},
        {"neighbours", [](int id) { return id == 1 || id == 2; }, {0, 3, 4}},
        {"all but the tail", [](int id) { return id != 4; }, {4}},
    };
    for (const auto &c : cases) {
        SetUp();
        Fill(5);
        Ids visited;
        for (Jux_ListStart(&itemInfo, &list, &li); li.curr; Jux_ListNext(&itemInfo, &list, &li)) {
            visited.push_back(Current());
            if (c.drop(Current())) Jux_ListDeleteCurrent(&itemInfo, &list, &li);
        }
        EXPECT_EQ(visited, (Ids{0, 1, 2, 3, 4})) << c.name;
        EXPECT_EQ(Contents(), c.kept) << c.name;
        Jux_ListAppend(&itemInfo, &list, &items[5], 0);
        Ids after = c.kept;
        after.push_back(5);
        EXPECT_EQ(Contents(), after) << c.name << ": appending afterwards";
    }
}

TEST_F(JuxListTest, DeleteCurrentOnlyOnceAndNeverPastTheEnd) {
    Fill(3);
    Jux_ListStart(&itemInfo, &list, &li);
    Jux_ListNext(&itemInfo, &list, &li);
    Jux_ListDeleteCurrent(&itemInfo, &list, &li);
    Jux_ListDeleteCurrent(&itemInfo, &list, &li);
    EXPECT_EQ(Contents(), (Ids{0, 2})) << "a second delete before advancing does nothing";
    EXPECT_EQ(Current(), 2);
    Jux_ListNext(&itemInfo, &list, &li);
    EXPECT_EQ(Current(), 2) << "the next step only clears the deletion";
    Jux_ListNext(&itemInfo, &list, &li);
    EXPECT_EQ(li.curr, nullptr);
    Jux_ListDeleteCurrent(&itemInfo, &list, &li);
    Jux_ListNext(&itemInfo, &list, &li);
    EXPECT_EQ(Contents(), (Ids{0, 2})) << "past the end nothing happens";
}

// Inserting before the iterator: where the item goes and where the
// iterator stands afterwards, then what a further walk visits.
TEST_F(JuxListTest, InsertBeforePlacesItemAndIterator) {
    static const struct {
        const char *name;
        int size;  // items in the list first
        int steps; // Jux_ListNext calls after the start
        Ids contents;
        int current; // id current right after the insert, -1 past the end
        Ids rest;    // ids the walk visits after the insert
    } cases[] = {
        {"into an empty list", 0, 0, {5}, 5, {5}},
        {"into a one-item list", 1, 0, {5, 0}, 5, {5, 0}},
        {"before the head", 3, 0, {5, 0, 1, 2}, 5, {5, 0, 1, 2}},
        {"in the middle", 3, 1, {0, 5, 1, 2}, 1, {1, 2}},
        {"before the tail", 3, 2, {0, 1, 5, 2}, 2, {2}},
        {"past the end", 2, 2, {0, 1}, -1, {}},
    };
    for (const auto &c : cases) {
        SetUp();
        Fill(c.size);
        Jux_ListStart(&itemInfo, &list, &li);
        for (int i = 0; i < c.steps; i++) Jux_ListNext(&itemInfo, &list, &li);
        Jux_ListInsertBefore(&itemInfo, &list, &items[5], &li);
        EXPECT_EQ(Contents(), c.contents) << c.name;
        EXPECT_EQ(Current(), c.current) << c.name;
        Ids rest;
        for (; li.curr; Jux_ListNext(&itemInfo, &list, &li)) rest.push_back(Current());
        EXPECT_EQ(rest, c.rest) << c.name;
    }
}

TEST_F(JuxListTest, InsertBeforeTheSuccessorOfADeletedItem) {
    Fill(3);
    Jux_ListStart(&itemInfo, &list, &li);
    Jux_ListNext(&itemInfo, &list, &li);
    Jux_ListDeleteCurrent(&itemInfo, &list, &li); // now on 2, last is 0
    Jux_ListInsertBefore(&itemInfo, &list, &items[5], &li);
    EXPECT_EQ(Contents(), (Ids{0, 5, 2}));
    EXPECT_EQ(Current(), 2);
}

// After an insert in the middle the new item is the iterator's last, so
// further inserts and deletions link around it.
TEST_F(JuxListTest, InsertsThenDeleteAtTheSamePlace) {
    Fill(3);
    Jux_ListStart(&itemInfo, &list, &li);
    Jux_ListNext(&itemInfo, &list, &li);
    Jux_ListInsertBefore(&itemInfo, &list, &items[4], &li);
    Jux_ListInsertBefore(&itemInfo, &list, &items[5], &li);
    EXPECT_EQ(Contents(), (Ids{0, 4, 5, 1, 2}));
    Jux_ListDeleteCurrent(&itemInfo, &list, &li);
    EXPECT_EQ(Contents(), (Ids{0, 4, 5, 2}));
    EXPECT_EQ(Current(), 2);
}

TEST_F(JuxListTest, FindAndRemove) {
    Fill(4);
    EXPECT_EQ(Jux_ListFind(&itemInfo, &list, &items[2], &li), 1);
    EXPECT_EQ(Current(), 2);
    EXPECT_EQ(Jux_ListFind(&itemInfo, &list, &items[5], &li), 0);
    EXPECT_EQ(li.curr, nullptr) << "a miss leaves the iterator past the end";

    static const struct {
        int id;
        int found;
        Ids left;
    } removals[] = {{3, 1, {0, 1, 2}}, {3, 0, {0, 1, 2}}, {0, 1, {1, 2}}, {5, 0, {1, 2}}, {2, 1, {1}}, {1, 1, {}}};
    for (const auto &r : removals) {
        EXPECT_EQ(Jux_ListRemove(&itemInfo, &list, &items[r.id], nullptr), r.found) << "remove " << r.id;
        EXPECT_EQ(Contents(), r.left) << "remove " << r.id;
    }
    Fill(2);
    EXPECT_EQ(Jux_ListRemove(&itemInfo, &list, &items[0], &li), 1);
    EXPECT_EQ(Current(), 1) << "a given iterator stands on the successor";
}

// Range deletion stops before the to item; a to item that does not follow
// (or is the from item) lets it run to the end.
TEST_F(JuxListTest, DeleteRange) {
    static const struct {
        const char *name;
        int from, to;
        int deleted;
        Ids left;
    } cases[] = {
        {"a run inside", 1, 3, 2, {0, 3, 4}},
        {"from the head", 0, 2, 2, {2, 3, 4}},
        {"up to the neighbour", 2, 3, 1, {0, 1, 3, 4}},
        {"from equals to", 2, 2, 3, {0, 1}},
        {"to before from", 3, 1, 2, {0, 1, 2}},
        {"to not listed", 1, 5, 4, {0}},
        {"from not listed", 5, 2, 0, {0, 1, 2, 3, 4}},
    };
    for (const auto &c : cases) {
        SetUp();
        Fill(5);
        EXPECT_EQ(Jux_ListDeleteRange(&itemInfo, &list, &items[c.from], &items[c.to], nullptr), c.deleted)
            << c.name;
        EXPECT_EQ(Contents(), c.left) << c.name;
    }
}

// The simple forms link through the first word; one pass over each
// operation, checked through that word.
TEST(JuxSimpleListTest, OperationsLinkThroughTheFirstWord) {
    SimpleItem s[5];
    for (int i = 0; i < 5; i++) s[i] = {nullptr, i};
    Jux_List list;
    Jux_ListIterator li;
    Jux_SimpleListInit(&list);
    Jux_SimpleListIterInit(&li);
    for (int i = 0; i < 4; i++) Jux_SimpleListAppend(&list, &s[i], 0);
    Jux_SimpleListAppend(&list, &s[1], 0);
    EXPECT_EQ(Walk<SimpleItem>(list), (Ids{0, 1, 2, 3}));

    Ids visited;
    for (Jux_SimpleListStart(&list, &li); li.curr; Jux_SimpleListNext(&list, &li)) {
        visited.push_back(((SimpleItem *)li.curr)->id);
        if (((SimpleItem *)li.curr)->id == 1) Jux_SimpleListDeleteCurrent(&list, &li);
    }
    EXPECT_EQ(visited, (Ids{0, 1, 2, 3}));
    EXPECT_EQ(Walk<SimpleItem>(list), (Ids{0, 2, 3}));

    ASSERT_EQ(Jux_SimpleListFind(&list, &s[2], &li), 1);
    Jux_SimpleListInsertBefore(&list, &s[4], &li);
    EXPECT_EQ(Walk<SimpleItem>(list), (Ids{0, 4, 2, 3}));
    EXPECT_EQ(Jux_SimpleListRemove(&list, &s[0], nullptr), 1);
    EXPECT_EQ(Jux_SimpleListRemove(&list, &s[1], nullptr), 0);
    EXPECT_EQ(Walk<SimpleItem>(list), (Ids{4, 2, 3}));
    EXPECT_EQ(Jux_SimpleListDeleteRange(&list, &s[4], &s[3], &li), 2);
    EXPECT_EQ(Walk<SimpleItem>(list), (Ids{3}));
}

} // namespace
