// The SOAP trace keeps what it lists within bounds, and holds still under
// the pointer once the user picks a row.
#include <QApplication>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include "console/FSoapTrace.h"
#include "console/TraceModel.h"

using namespace pelvane;

namespace {

// An exchange of `operation` with `bytes` of answer text.
TTraceRecord Exchange(int operation, std::size_t bytes = 10) {
  TTraceRecord r;
  r.service = "IIPSQuillfern";
  r.operation = "Op" + std::to_string(operation);
  r.request = "<r/>";
  r.answer.assign(bytes, 'x');
  return r;
}

QString Operation(const TTraceModel& model, int row) {
  return model.index(row, TTraceModel::colOperation).data().toString();
}

constexpr std::size_t MiB = std::size_t{1} << 20;

}  // namespace

TEST(TraceModelTest, TheOldestExchangesGoOnceTheCountOrTheTextIsAtItsLimit) {
  struct Case {
    const char* what;
    int appended;
    std::size_t answerBytes;
    int kept;  // the newest this many stay
  } const cases[] = {
      {"small exchanges: the count limits", 1005, 100, 1000},
      {"3 MiB answers: the text limits", 20, 3 * MiB, 10},
      {"exactly at the text limit", 40, 1 * MiB - 4, 32},
      {"one over the text limit", 40, 1 * MiB - 3, 31},
      {"one exchange larger than the limit stays alone", 3, 40 * MiB, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TTraceModel model;
    for (int i = 0; i < c.appended; ++i) model.Append(Exchange(i, c.answerBytes));
    ASSERT_EQ(model.rowCount(), c.kept);
    EXPECT_EQ(Operation(model, 0), "IIPSQuillfern.Op" + QString::number(c.appended - c.kept));
    EXPECT_EQ(Operation(model, c.kept - 1), "IIPSQuillfern.Op" + QString::number(c.appended - 1));
    EXPECT_EQ(model.TextSize(), static_cast<std::size_t>(c.kept) * (c.answerBytes + 4));
    if (c.kept > 1) {
      EXPECT_LE(model.TextSize(), TTraceModel::kDefaultTextCapacity);
    }
  }
}

TEST(TraceModelTest, AFaultsTextCountsTowardsTheLimit) {
  TTraceModel model;
  for (int i = 0; i < 20; ++i) {
    TTraceRecord r = Exchange(i, 4);
    r.outcome = TTraceRecord::Outcome::Fault;
    r.error.assign(3 * MiB, 'f');
    model.Append(std::move(r));
  }
  EXPECT_EQ(model.rowCount(), 10);
  EXPECT_LE(model.TextSize(), TTraceModel::kDefaultTextCapacity);
}

TEST(TraceModelTest, ClearingFreesTheTextBudget) {
  TTraceModel model;
  for (int i = 0; i < 20; ++i) model.Append(Exchange(i, 2 * MiB));
  model.Clear();
  EXPECT_EQ(model.TextSize(), 0u);
  for (int i = 0; i < 16; ++i) model.Append(Exchange(i, 2 * MiB - 4));
  EXPECT_EQ(model.rowCount(), 16);
}

class TraceViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    trace_.show();
    // Filled to its limit, the oldest going with every new one.
    for (int i = 0; i < TTraceModel::kDefaultCapacity; ++i) Append();
  }
  void Append() {
    model_.Append(Exchange(next_++));
    QCoreApplication::processEvents();  // the view lays itself out
  }
  bool NewestInView() {
    const QRect last = grid_.visualRect(model_.index(model_.rowCount() - 1, 0));
    return grid_.viewport()->rect().intersects(last);
  }

  TfrmSoapTrace trace_;
  TTraceModel& model_ = *trace_.findChild<TTraceModel*>();
  QTableView& grid_ = *trace_.findChild<QTableView*>("GridExchanges");
  int next_ = 0;
};

TEST_F(TraceViewTest, WithoutAPickedRowTheNewestStaysInView) {
  ASSERT_TRUE(NewestInView());
  for (int i = 0; i < 5; ++i) Append();
  EXPECT_TRUE(NewestInView());
}

TEST_F(TraceViewTest, APickedRowStaysUnderThePointerWhileNewRowsArrive) {
  const int picked = model_.rowCount() - 3;
  grid_.selectRow(picked);
  const QString operation = Operation(model_, picked);
  const QPoint pointer = grid_.visualRect(model_.index(picked, 1)).center();
  ASSERT_EQ(grid_.indexAt(pointer).row(), picked);

  for (int i = 0; i < 5; ++i) Append();
  // Five older rows went: the picked exchange is five rows further up in the
  // list, still selected, and still where it was on the screen.
  const QModelIndex under = grid_.indexAt(pointer);
  EXPECT_EQ(Operation(model_, under.row()), operation);
  EXPECT_EQ(under.row(), picked - 5);
  EXPECT_TRUE(grid_.selectionModel()->isRowSelected(under.row(), {}));
  EXPECT_FALSE(NewestInView());

  // Once nothing is picked, it follows the newest again.
  grid_.clearSelection();
  grid_.scrollToBottom();
  Append();
  EXPECT_TRUE(NewestInView());
}
