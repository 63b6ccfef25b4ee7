/*
 * The grid's data set over tables that hold the Perl-free runtime: every
 * operation is checked against a plain map of the cells, read back both
 * through the lookups and by walking both index tables, so a cell filed
 * on one side only or a record filed under the wrong number shows.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <algorithm>
#include <map>
#include <utility>
#include <vector>
#include "juxGrid.h"
#include "panicThrows.h"

#undef Zel_MemAlloc
#undef Zel_MemFree
#undef Zel_Panic

// These pointers start out null, so code under test can call only through a table that the fixture
// has set. With LangVtab as T the line yields the LangVtabPtr that SetUp fills in.
#define QV_DEFINE_POINTER(T, ...) const T *T##Ptr;
QV_VTABS(QV_DEFINE_POINTER)
#undef QV_DEFINE_POINTER

/* The widget's resize requests, which deletions that free cells make. */
static int resizes;
// Only resize requests count; an update of another kind adds 0.
void ScheduleJuxGridUpdate(JuxGridWidget *, int kind) { resizes += kind == JG_UPDATE_RESIZE; }

namespace {

using Model = std::map<std::pair<int, int>, JuxGridEntry *>;

// Runs the data set beside a plain model. A test makes each change to both and then calls Check,
// so a change made to one side alone shows up as a failure.
class GridData : public ::testing::Test {
  protected:
    // Zeroed except for the three entries SetUp assigns: allocation, release and panic are all
    // that the data set gets from the runtime here.
    LangVtab lang{};
    JuxGridWidget widget{};
    Model model;
    void SetUp() override {
        lang.V_Zel_MemAlloc = Zel_MemAlloc;
        lang.V_Zel_MemFree = Zel_MemFree;
        lang.V_Zel_Panic = Zel_Panic;
        LangVtabPtr = &lang;
        widget.dataSet = JuxGridNewDataSet();
        resizes = 0;
    }
    // The entries go first, because they are reached through the data set that is freed after
    // them.
    void TearDown() override {
        JuxGridFreeAllEntries(&widget, widget.dataSet);
        JuxGridFreeDataSet(widget.dataSet);
    }
    // Putting an existing cell again leaves the model as it was, since the lookup returns the same
    // entry.
    void Put(int x, int y) { model[{x, y}] = JuxGridFindOrCreateEntry(&widget, x, y); }

    /* The model after moving rows from..to by (deleting what is overwritten
     * or falls below 0). */
    void ModelMoveRows(int from, int to, int by) {
        // The result is built in a second map, so a moved cell is never met again under its new
        // row. Moving rows 0..1 by 3 puts them at 3 and 4, drops the old rows 3 and 4, and leaves
        // row 2 and those from 5 on alone.
        Model moved;
        for (auto &[key, e] : model) {
            int y = key.second;
            bool inRange = y >= from && y <= to;
            bool overwritten = !inRange && y >= from + by && y <= to + by;
            if (inRange && y + by >= 0) moved[{key.first, y + by}] = e;
            else if (!inRange && !overwritten) moved[key] = e;
        }
        model = moved;
    }

    /* Every cell of the model is found, and the index tables hold no other. */
    void Check() {
        // Expects from and to in ascending order in any preceding model move; a cell missing from
        // the data set shows here as a null entry.
        for (auto &[key, e] : model) EXPECT_EQ(JuxGridFindEntry(widget.dataSet, key.first, key.second), e);
        size_t cells = 0;
        for (int axis = 0; axis < 2; axis++) {
            unsigned long pos = 0;
            int records = 0;
            for (JuxGridSlot *slot; (slot = JuxGridTableNext(&widget.dataSet->index[axis], &pos)) != NULL; records++) {
                auto *rc = (JuxGridRowCol *)slot->value;
                EXPECT_EQ(slot->key, rc->dispIndex);
                EXPECT_EQ(JuxGridFindRowCol(widget.dataSet, axis, rc->dispIndex), rc) << "found under its key";
                // Cells are counted on one axis only. Each is filed under its column and its row,
                // so adding up both axes would give twice the number.
                if (axis == 0) cells += (size_t)rc->table.count;
            }
            EXPECT_EQ(records, widget.dataSet->index[axis].count);
        }
        // The lookups above prove that no cell is missing; the equal count proves that there are
        // none beyond the model's.
        EXPECT_EQ(cells, model.size());
    }
};

/* The word-keyed table against a map through growth and removals, keyed
 * by numbers and by addresses: keys from a narrow range collide and wrap
 * past the end of the slots, so a removal that shifts the wrong slot back,
 * or leaves a run broken, shows as a key lost or found twice. */
TEST_F(GridData, TableMatchesAMapThroughGrowthAndRemovals) {
    // Large scales leave the low bits of the keys zero, which would crowd the slots if the hash
    // used those bits alone.
    const struct {
        int keyShift, scale; /* keys are scale times a number below 3000 */
    } kinds[] = {{0, 1}, {0, 4096}, {JG_TABLE_ADDRESS_SHIFT, 16}, {JG_TABLE_ADDRESS_SHIFT, 544}};
    for (auto &kind : kinds) {
        SCOPED_TRACE(::testing::Message() << "key shift " << kind.keyShift << ", keys times " << kind.scale);
        JuxGridTable table;
        JuxGridTableInit(&table, kind.keyShift);
        std::map<intptr_t, void *> want;
        // A fixed seed repeats the same sequence in every run, so a failure can be reproduced.
        unsigned seed = 7;
        // The comma steps the generator first and then returns a number below 3000. The low eight
        // bits are dropped because they repeat after a short period in a generator of this kind.
        auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 8) % 3000u; };
        for (int round = 0; round < 6; round++) {
            for (int i = 0; i < 2000; i++) {
                intptr_t key = (intptr_t)next() * kind.scale;
                // One more than the key, so even key 0 has a value that differs from the null of a
                // miss.
                void *value = (void *)(key + 1);
                // One draw in three removes a key. The others insert, so the table grows while
                // runs of slots are being broken up.
                if (next() % 3 == 0) {
                    EXPECT_EQ(JuxGridTableRemove(&table, key), want.count(key) ? want[key] : nullptr);
                    want.erase(key);
                } else {
                    int isNew;
                    // A key already present holds this same value, so the result is the same
                    // whether the table keeps the old value or stores the new one.
                    EXPECT_EQ(JuxGridTableInsert(&table, key, value, &isNew), value);
                    EXPECT_EQ(isNew, !want.count(key));
                    want[key] = value;
                }
            }
            ASSERT_EQ(table.count, (int)want.size());
            for (auto &[key, value] : want) EXPECT_EQ(JuxGridTableFind(&table, key), value);
            std::map<intptr_t, void *> walked;
            unsigned long pos = 0;
            // The emplace fails on a key seen before, which catches a slot that the walk returns
            // twice.
            for (JuxGridSlot *slot; (slot = JuxGridTableNext(&table, &pos)) != NULL;)
                EXPECT_TRUE(walked.emplace(slot->key, slot->value).second) << "walked twice: " << slot->key;
            EXPECT_EQ(walked, want);
        }
        // Emptying goes through the map's keys, so the table is removed from but never walked
        // meanwhile.
        for (auto &[key, value] : want) EXPECT_EQ(JuxGridTableRemove(&table, key), value);
        EXPECT_EQ(table.count, 0);
        EXPECT_EQ(JuxGridTableFind(&table, 5), nullptr);
        JuxGridTableFree(&table);
    }
}

TEST_F(GridData, CellsAreFiledOnBothSidesAndFoundFromEither) {
    // An empty axis has -1 as its highest index, yet the size reported below is 1 by 1 and not 0
    // by 0.
    EXPECT_EQ(widget.dataSet->maxIdx[0], -1);
    int n[2];
    JuxGridGetGridSize(widget.dataSet, &n[0], &n[1]);
    EXPECT_EQ(n[0], 1);
    EXPECT_EQ(n[1], 1);
    // Columns run through 0..6 and rows through 0..10. The pairs would first repeat after 77
    // steps, so these are 30 different cells. Cell 5,0 would come up only at i = 33 and is added
    // separately.
    for (int i = 0; i < 30; i++) Put(i % 7, i * 3 % 11);
    Put(5, 0);
    JuxGridEntry *existing = model[{5, 0}];
    EXPECT_EQ(JuxGridFindOrCreateEntry(&widget, 5, 0), existing) << "an existing cell is returned";
    Check();
    EXPECT_EQ(JuxGridFindEntry(widget.dataSet, 6, 12), nullptr);
    JuxGridGetGridSize(widget.dataSet, &n[0], &n[1]);
    EXPECT_EQ(n[0], 7);
    EXPECT_EQ(n[1], 11);
    JuxGridEntry *e = existing;
    // Deleting only takes the cell out of the index; the entry itself stays allocated. That is why
    // its pointer was kept and is freed by hand after the second delete has found nothing.
    EXPECT_EQ(JuxGridDeleteEntry(widget.dataSet, 5, 0), 1);
    EXPECT_EQ(JuxGridDeleteEntry(widget.dataSet, 5, 0), 0);
    JuxGridFreeEntry(&widget, e);
    model.erase({5, 0});
    Check();
}

TEST_F(GridData, OneSidedCellIsAFatalInconsistency) {
    Put(1, 2);
    JuxGridEntry *e = model[{1, 2}];
    JuxGridRowCol *col = JuxGridFindRowCol(widget.dataSet, 0, 1), *row = JuxGridFindRowCol(widget.dataSet, 1, 2);
    // A row's table is keyed by the address of the column record. Removing that key leaves the
    // cell filed under its column alone.
    JuxGridTableRemove(&row->table, (intptr_t)col);
    EXPECT_THROW(JuxGridDeleteEntry(widget.dataSet, 1, 2), PanicError);
    // Clears the column side as well and gives the entry straight back to the pool, so TearDown
    // meets no half-filed cell.
    JuxGridTableRemove(&col->table, (intptr_t)row);
    JuxGridPoolFree(&widget.dataSet->entries, e);
    model.clear();
}

TEST_F(GridData, RecordsAreReusedAndTheBlocksGoBackWithTheLast) {
    // Enough records to fill three pool blocks and start a fourth.
    const int rows = 3 * JG_POOL_BLOCK_RECORDS + 5;
    for (int y = 0; y < rows; y++) Put(0, y);
    JuxGridPool *rowCols = &widget.dataSet->rowCols, *entries = &widget.dataSet->entries;
    // One record for each row and one for the single column they share.
    EXPECT_EQ(rowCols->live, rows + 1);
    EXPECT_EQ(entries->live, rows) << "an existing cell gives its spare back";
    Put(0, 7);
    EXPECT_EQ(entries->live, rows);
    JuxGridRowCol *r1 = JuxGridFindRowCol(widget.dataSet, 1, 1), *r2 = JuxGridFindRowCol(widget.dataSet, 1, 2);
    EXPECT_GE(std::abs((intptr_t)r2 - (intptr_t)r1), JG_ROWCOL_STRIDE) << "hashed addresses stay apart";
    JuxGridDeleteRange(&widget, widget.dataSet, 1, 10, 10);
    model.erase({0, 10});
    // Row 10's record has just been released. It lay nine strides past row 1's, so finding the new
    // row at that address proves the reuse.
    Put(0, rows + 3);
    EXPECT_EQ(JuxGridFindRowCol(widget.dataSet, 1, rows + 3), (JuxGridRowCol *)((char *)r1 + 9 * JG_ROWCOL_STRIDE))
        << "the record given back last is handed out first";
    Check();
    JuxGridDeleteRange(&widget, widget.dataSet, 1, 0, rows + 3);
    model.clear();
    Check();
    EXPECT_EQ(entries->blocks, nullptr) << "no cell left: the blocks are given back";
    // The column record outlives its cells, so the record pool keeps its blocks until column 0 is
    // deleted too.
    JuxGridDeleteRange(&widget, widget.dataSet, 0, 0, 0);
    EXPECT_EQ(rowCols->blocks, nullptr);
    // A pool that has given back its blocks must be able to start again.
    Put(2, 2);
    Check();
}

TEST_F(GridData, DeleteRangeFreesCellsAndKeepsNumbers) {
    for (int y = 0; y < 6; y++) Put(0, y), Put(3, y);
    // The bounds are given in reverse and still mean rows 2 and 3. The four cells freed ask for
    // one resize between them.
    JuxGridDeleteRange(&widget, widget.dataSet, 1, 3, 2);
    for (int y : {2, 3}) model.erase({0, y}), model.erase({3, y});
    Check();
    EXPECT_EQ(resizes, 1);
    JuxGridDeleteRange(&widget, widget.dataSet, 1, 20, 30);
    EXPECT_EQ(resizes, 1) << "nothing freed, no resize";
    EXPECT_EQ(widget.dataSet->maxIdx[1], 5) << "maxIdx is not lowered";
}

TEST_F(GridData, MovesMatchTheModel) {
    // Each case is from, to and distance. Moving 2..4 by -4 drops rows 2 and 3 below zero and puts
    // row 4 over row 0; 3..1 has its bounds reversed; 4..8 reaches past the last filled row, 7.
    const int cases[][3] = {{0, 2, -1}, {0, 1, 3}, {2, 4, -4}, {3, 1, 2}, {1, 5, -2}, {0, 6, 0}, {4, 8, 1}};
    for (auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << "move " << c[0] << ".." << c[1] << " by " << c[2]);
        model.clear();
        JuxGridFreeAllEntries(&widget, widget.dataSet);
        JuxGridFreeDataSet(widget.dataSet);
        widget.dataSet = JuxGridNewDataSet();
        // Rows 0 to 2 are full and later ones hold alternate cells, so moves land on gaps as well
        // as on cells.
        for (int y = 0; y < 8; y++)
            for (int x = 0; x < 3; x++)
                if ((x + y) % 2 == 0 || y < 3) Put(x, y);
        JuxGridMoveRange(&widget, widget.dataSet, 1, c[0], c[1], c[2]);
        // The model needs ordered bounds, while the call above takes them as given.
        ModelMoveRows(std::min(c[0], c[1]), std::max(c[0], c[1]), c[2]);
        Check();
    }
}

TEST_F(GridData, SortRekeysRecordsAndSetsMaxPastTheLastFilled) {
    for (int y = 1; y <= 4; y++) Put(0, y);
    // The index is the row a record comes from, and its position in the array decides where it
    // goes: row 3 becomes 1, 1 becomes 2, 4 becomes 3 and 2 becomes 4.
    JuxGridSortItem items[] = {{nullptr, 3}, {nullptr, 1}, {nullptr, 4}, {nullptr, 2}};
    // A copy is needed because the loop overwrites rows it still has to read: row 1 is replaced
    // first and is then the source for row 2.
    Model before = model;
    EXPECT_EQ(JuxGridRefileSorted(widget.dataSet, 1, 1, 4, items, 4), 1);
    for (int i = 0; i < 4; i++) model[{0, 1 + i}] = before[{0, items[i].index}];
    Check();
    EXPECT_EQ(widget.dataSet->maxIdx[1], 5) << "one past the last row filled";
    EXPECT_EQ(JuxGridRefileSorted(widget.dataSet, 1, 4, 0, items, 3), 0) << "an empty range";
}

} // namespace
