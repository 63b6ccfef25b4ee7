/*
 * The text widget's tree under deletions that join lines: the joined
 * line's node may be left with too few children (down to one), and the
 * rebalance must bring every node below the root back to at least six
 * and at most twelve, the consistency check passing after each step (it
 * runs inside every change while the check flag is on).  And the check
 * itself refuses a node of one child below the root.  A panic throws here
 * (panicThrows.cpp), so a failed check is an exception with its message.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string>
#include <vector>
#include "panicThrows.h"
#include "textInt.h"

namespace {

constexpr int kMinChildren = 6, kMaxChildren = 12;

/* A widget record holding only what the tree reads: its empty tag table. */
struct TreeFixture : ::testing::Test {
    TextWidget *text = nullptr;
    QvTextBTree *tree = nullptr;
    void SetUp() override {
        text = (TextWidget *)calloc(1, sizeof(TextWidget));
        Zel_InitHashTable(&text->tagTable, ZEL_STRING_KEYS);
        tree = QvBTreeNew(text);
        qvTextCheckFlag = 1;
    }
    void TearDown() override {
        qvTextCheckFlag = 0;
        QvBTreeFree(tree);
        Zel_DeleteHashTable(&text->tagTable);
        free(text);
    }
    /* lines "line 1" ... "line n" before the final newline */
    void Fill(int n) {
        std::string s;
        for (int i = 1; i <= n; i++) s += "line " + std::to_string(i) + "\n";
        QvTextIndex at;
        QvTextMakeIndex(tree, 0, 0, &at);
        QvBTreeInsertText(&at, s.c_str());
    }
    /* deletes from (line1, char1) to (line2, char2), lines from 0 */
    void Delete(int line1, int char1, int line2, int char2) {
        QvTextIndex a, b;
        QvTextMakeIndex(tree, line1, char1, &a);
        QvTextMakeIndex(tree, line2, char2, &b);
        QvBTreeDeleteRange(&a, &b);
    }
};

/* The level-0 nodes, in text order. */
void Leaves(QvTextNode *nodePtr, std::vector<QvTextNode *> &out) {
    if (nodePtr->level == 0) {
        out.push_back(nodePtr);
        return;
    }
    for (QvTextNode *c = nodePtr->children.nodePtr; c != NULL; c = c->nextPtr) Leaves(c, out);
}

/* The child counts that break the rule below the root, as text. */
void BadCounts(QvTextNode *nodePtr, std::string &out) {
    if (nodePtr->parentPtr != NULL && (nodePtr->numChildren < kMinChildren || nodePtr->numChildren > kMaxChildren))
        out += " level " + std::to_string(nodePtr->level) + ": " + std::to_string(nodePtr->numChildren);
    if (nodePtr->level > 0)
        for (QvTextNode *c = nodePtr->children.nodePtr; c != NULL; c = c->nextPtr) BadCounts(c, out);
}

std::string BadCounts(QvTextBTree *tree) {
    std::string out;
    BadCounts(tree->rootPtr, out);
    return out;
}

/* The first line of a level-0 node, by number. */
int FirstLine(QvTextNode *leaf) { return QvBTreeLineIndex(leaf->children.linePtr); }

TEST_F(TreeFixture, JoinsThatEmptyANodeDownToOneLineAreRebalanced) {
    Fill(400);
    ASSERT_GE(tree->rootPtr->level, 2) << "the fixture needs a tree of three levels";
    /* each case joins a node's first line with its last, leaving it one
     * line, or reaches over into the next node */
    struct Case {
        const char *what;
        int leaf;     /* which level-0 node, from the first (negative: from the last) */
        int reach;    /* lines past the node's last line the join reaches */
    } cases[] = {
        {"first node down to one line", 0, 0},
        {"a middle node down to one line", 7, 0},
        {"the last full node down to one line", -2, 0},
        {"a join into the next node", 3, 2},
        {"a join over a whole next node", 5, 14},
    };
    for (const Case &c : cases) {
        std::vector<QvTextNode *> leaves;
        Leaves(tree->rootPtr, leaves);
        QvTextNode *leaf = leaves[c.leaf >= 0 ? c.leaf : (int)leaves.size() + c.leaf];
        int first = FirstLine(leaf), last = first + leaf->numChildren - 1 + c.reach;
        int linesBefore = tree->rootPtr->numLines, tail = QvBTreeLineLength(QvBTreeFindLine(tree, last));
        EXPECT_NO_THROW(Delete(first, 1, last, 0)) << c.what;
        EXPECT_EQ(BadCounts(tree), "") << c.what;
        EXPECT_EQ(tree->rootPtr->numLines, linesBefore - (last - first)) << c.what;
        EXPECT_EQ(QvBTreeLineLength(QvBTreeFindLine(tree, first)), 1 + tail) << c.what << ": the joined line";
    }
}

TEST_F(TreeFixture, JoiningEveryLineIntoOneShrinksTheTreeToItsRoot) {
    Fill(400);
    /* joins line by line from the top (the 400 lines and the empty one
     * before the final newline): nodes underflow one after another */
    for (int i = 0; i < 400; i++) ASSERT_NO_THROW(Delete(0, 1, 1, 0)) << "join " << i;
    EXPECT_EQ(BadCounts(tree), "");
    EXPECT_EQ(tree->rootPtr->numLines, 2);
    EXPECT_EQ(tree->rootPtr->level, 0);
}

TEST_F(TreeFixture, TheCheckRefusesANodeOfOneChildBelowTheRoot) {
    Fill(400);
    qvTextCheckFlag = 0;
    EXPECT_NO_THROW(QvBTreeCheck(tree));
    std::vector<QvTextNode *> leaves;
    Leaves(tree->rootPtr, leaves);
    /* a node and its next sibling where all but one of the node's lines fit in the sibling */
    QvTextNode *node = nullptr;
    for (QvTextNode *l : leaves)
        if (l->nextPtr != NULL && l->numChildren - 1 + l->nextPtr->numChildren <= kMaxChildren) {
            node = l;
            break;
        }
    ASSERT_NE(node, nullptr);
    QvTextNode *sibling = node->nextPtr;
    QvTextLine *keep = node->children.linePtr, *moved = keep->nextPtr, *lastMoved = moved;
    int count = node->numChildren - 1;
    for (QvTextLine *l = moved; l != NULL; l = l->nextPtr) {
        l->parentPtr = sibling;
        lastMoved = l;
    }
    keep->nextPtr = NULL;
    lastMoved->nextPtr = sibling->children.linePtr;
    sibling->children.linePtr = moved;
    node->numChildren = node->numLines = 1;
    sibling->numChildren += count;
    sibling->numLines += count;
    try {
        QvBTreeCheck(tree);
        ADD_FAILURE() << "a node of one child passed the check";
    } catch (const PanicError &e) {
        EXPECT_STREQ(e.what(), "CheckNodeConsistency: bad child count (1)");
    }
}

} // namespace
