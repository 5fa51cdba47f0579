// Finding the module's instance and listing the scripts, against a stand-in
// object tree service; and picking a script entry by its ID.
#include <QApplication>
#include <QComboBox>
#include <QThread>

#include <gtest/gtest.h>

#include "api/soap/Errors.h"
#include "console/CallRunner.h"
#include "console/ModuleLookup.h"
#include "console/SettingsForm.h"
#include "tests/console/MockServices.h"

using namespace pelvane;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

struct Obj {
  uint16_t id;
  TIPSObjectType type;
  std::u16string name;
  std::u16string info;
};

// The answer keeps the order of `list`, so the cases control which object the code under test
// meets first.
TIPSObjects Objects(const std::vector<Obj>& list) {
  TIPSObjects objects;
  for (const Obj& o : list) {
    auto object = std::make_unique<TIPSObject>();
    object->ObjectID = o.id;
    object->ObjectType = o.type;
    object->ObjectName = o.name;
    object->ObjectInfo = o.info;
    objects.push_back(std::move(object));
  }
  return objects;
}

// A tree and the instance ID expected from it, with 0 when no object qualifies.
struct InstanceCase {
  const char* what;
  std::vector<Obj> tree;
  uint16_t found;
};

void PrintTo(const InstanceCase& c, std::ostream* os) {
  *os << c.what;
}

class FindModuleInstanceTest : public ::testing::TestWithParam<InstanceCase> {};

}  // namespace

// GetObjectList answers with the tree's IDs in tree order. GetObjects must then be asked for
// exactly those IDs, in that order. Each call is expected once.
TEST_P(FindModuleInstanceTest, FirstInstanceWhoseInfoIsExactlyTheName) {
  MockObjectManager objects;
  TIPSIDs ids;
  for (const Obj& o : GetParam().tree) ids.push_back(o.id);
  EXPECT_CALL(objects, GetObjectList()).WillOnce([&] { return ids; });
  EXPECT_CALL(objects, GetObjects(ElementsAreArray(ids))).WillOnce([&](const TIPSIDs&) {
    return Objects(GetParam().tree);
  });
  TCallRunner calls;
  EXPECT_EQ(FindModuleInstance(calls, objects, u"Quillfern"), GetParam().found) << GetParam().what;
}

// In "first of two wins", ID 300 comes before ID 20 in the answer, so the order of the answer
// decides, not the smaller ID. The info must equal the name exactly, with case and blanks counted.
// Categories, scripts and variables are skipped even when their info matches.
INSTANTIATE_TEST_SUITE_P(
    Trees, FindModuleInstanceTest,
    ::testing::Values(
        InstanceCase{"first of two wins",
                     {{1, otCategory, u"Root", u""},
                      {300, otInstance, u"Second", u"Quillfern"},
                      {20, otInstance, u"First", u"Quillfern"}},
                     300},
        InstanceCase{
            "name plays no part",
            {{7, otInstance, u"Quillfern", u"Mailer"}, {8, otInstance, u"X", u"Quillfern"}},
            8},
        InstanceCase{"only the name matches", {{7, otInstance, u"Quillfern", u"Mailer"}}, 0},
        InstanceCase{"letter case counts", {{7, otInstance, u"Q", u"quillfern"}}, 0},
        InstanceCase{"no blanks around",
                     {{7, otInstance, u"Q", u"Quillfern "}, {9, otInstance, u"Q", u"Quill"}},
                     0},
        InstanceCase{"only instances",
                     {{5, otScript, u"S", u"Quillfern"},
                      {6, otVariable, u"V", u"Quillfern"},
                      {40000, otInstance, u"I", u"Quillfern"}},
                     40000},
        InstanceCase{"empty tree", {}, 0}));

// The answer mixes an instance in among the scripts. The expected list keeps only scripts, in
// answer order, as "ID - name". The repeated 12 stays, an empty name still gets its separator, and
// a character outside the BMP survives the conversion.
TEST(ScriptListTest, AsksWithAnEmptyListAndListsTheScriptsInOrder) {
  MockObjectManager objects;
  EXPECT_CALL(objects, GetObjects(IsEmpty())).WillOnce([](const TIPSIDs&) {
    return Objects({{112, otScript, u"Lights off", u""},
                    {3, otInstance, u"Quillfern", u"Quillfern"},
                    {12, otScript, u"Night - quiet", u""},
                    {7, otScript, u"", u""},
                    {12, otScript, u"Night - quiet", u""},
                    {9, otScript, u"Küche ☕ 𝄞", u""}});
  });
  TCallRunner calls;
  EXPECT_EQ(ScriptList(calls, objects),
            QStringList({"112 - Lights off", "12 - Night - quiet", "7 - ", "12 - Night - quiet",
                         QString::fromUtf16(u"9 - Küche ☕ 𝄞")}));
}

// The exception from inside the call reaches the caller with its type unchanged.
TEST(ScriptListTest, AFailedCallIsPassedOn) {
  MockObjectManager objects;
  EXPECT_CALL(objects, GetObjects(IsEmpty())).WillOnce([](const TIPSIDs&) -> TIPSObjects {
    throw ESOAPHTTPException("Verbindung abgelehnt");
  });
  TCallRunner calls;
  EXPECT_THROW(ScriptList(calls, objects), ESOAPHTTPException);
}

TEST(ScriptListTest, AnswerWithoutScriptsListsNone) {
  MockObjectManager objects;
  EXPECT_CALL(objects, GetObjects(IsEmpty())).WillOnce([](const TIPSIDs&) {
    return Objects({{3, otInstance, u"Quillfern", u"Quillfern"}});
  });
  TCallRunner calls;
  EXPECT_TRUE(ScriptList(calls, objects).isEmpty());
}

// Three remote calls are checked: GetObjectList and GetObjects from FindModuleInstance, where
// GetObjects is called even for an empty ID list, and one more GetObjects from ScriptList.
TEST(ModuleLookupTest, EveryRemoteCallRunsOffTheGuiThreadUnderTheWaitCursor) {
  MockObjectManager objects;
  std::vector<Qt::CursorShape> during;
  // A missing override is recorded as ArrowCursor, so it fails the comparison instead of
  // dereferencing null.
  auto cursor = [&] {
    EXPECT_NE(QThread::currentThread(), QApplication::instance()->thread());
    const QCursor* c = QApplication::overrideCursor();
    during.push_back(c ? c->shape() : Qt::ArrowCursor);
  };
  EXPECT_CALL(objects, GetObjectList()).WillOnce([&] {
    cursor();
    return TIPSIDs{};
  });
  EXPECT_CALL(objects, GetObjects(IsEmpty())).Times(2).WillRepeatedly([&](const TIPSIDs&) {
    cursor();
    return TIPSObjects{};
  });
  TCallRunner calls;
  FindModuleInstance(calls, objects, u"Quillfern");
  ScriptList(calls, objects);
  EXPECT_THAT(during, ElementsAre(Qt::WaitCursor, Qt::WaitCursor, Qt::WaitCursor));
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The call throws, and the override cursor must still be gone afterwards.
TEST(ModuleLookupTest, WaitCursorEndsWhenTheCallFails) {
  MockObjectManager objects;
  EXPECT_CALL(objects, GetObjectList()).WillOnce([]() -> TIPSIDs { throw EAbort(); });
  TCallRunner calls;
  EXPECT_THROW(FindModuleInstance(calls, objects, u"Quillfern"), EAbort);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The separator is " - " with its blanks. So "12-Alarm" has no ID part, " - 5" has an empty one,
// and "65535 - a - b" splits at the first separator.
TEST(ScriptEntryTest, IdPartIsTheTextBeforeTheFirstSeparator) {
  EXPECT_EQ(ScriptIDPart(ScriptEntry(12, u"Night - quiet")), "12");
  EXPECT_EQ(ScriptIDPart("7 - "), "7");
  EXPECT_EQ(ScriptIDPart(" - 5"), "");
  EXPECT_EQ(ScriptIDPart("12-Alarm"), "");
  EXPECT_EQ(ScriptIDPart("65535 - a - b"), "65535");
}

// "12" must pick index 2, not the "112" or "1 - Twelve" entries that share its digits, and not the
// later "12 - Night again".
TEST(ScriptEntryTest, SelectionNeedsTheWholeIdPart) {
  QComboBox box;
  box.setEditable(true);
  box.addItems({"112 - Lights off", "1 - Twelve", "12 - Night", "12 - Night again"});
  box.setCurrentIndex(-1);

  SelectScript(box, u"12");
  EXPECT_EQ(box.currentIndex(), 2);
  SelectScript(box, u"112");
  EXPECT_EQ(box.currentIndex(), 0);

  // Starting from -1 means an ID that matches nothing shows up as -1, whether SelectScript leaves
  // the index alone or clears it.
  box.setCurrentIndex(-1);
  for (const char16_t* absent : {u"2", u"012", u"12 ", u""}) {
    SelectScript(box, absent);
    EXPECT_EQ(box.currentIndex(), -1) << QString::fromUtf16(absent).toStdString();
  }
}
