// The records of the vendor's applications: DataFolder goes with the
// ordinary uninstall of the last recorded application and never from a
// machine whose value predates the records; the last-application form
// removes it whatever is recorded; the emptied keys go. HKEY_LOCAL_MACHINE
// of this process is a per-test key below HKCU for each test.
#include "ApplicationRecords.h"
#include "CoreAppName.h"
#include "CoreText.h"
#include "DataFolderRegistration.h"
#include "ProcessResources.h"
#include "RegistrySandbox.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using AdvancedEntrySilent::OutcomeWord;
using AdvancedEntrySilent::Verdict;

constexpr const char* kQuenby = "SOFTWARE\\Varnholt\\Quenby";
constexpr const char* kRecords = "SOFTWARE\\Varnholt\\Quenby\\Applications";
const std::string kMarker = "<earlier applications>";

AdvancedEntrySilent::AppNameText Name(const wchar_t* name)
{
    return TestSupport::CoreAppName(name);
}

class ApplicationRecords : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(RegOverridePredefKey(HKEY_LOCAL_MACHINE, sandbox_.Handle()), ERROR_SUCCESS); }
    void TearDown() override { RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr); }

    // The step's word ("word: detail" when it has one), checking that it
    // left no handle open.
    template <class Step>
    std::string Run(Step step) const
    {
        const long before = TestSupport::HandleCount();
        const Verdict verdict = step();
        EXPECT_EQ(TestSupport::HandleCount(), before) << "a handle stays open after " << OutcomeWord(verdict.Outcome);
        return verdict.Detail.empty() ? OutcomeWord(verdict.Outcome)
                                      : std::string(OutcomeWord(verdict.Outcome)) + ": " + TestSupport::AsString(verdict.Detail);
    }
    std::string Register(const wchar_t* name) const
    {
        return Run([&] { return AdvancedEntrySilent::RegisterApplication(nullptr, Name(name), "test"); });
    }
    std::string Unregister(const wchar_t* name) const
    {
        return Run([&] { return AdvancedEntrySilent::UnregisterApplication(Name(name)); });
    }
    std::string UnregisterLast(const wchar_t* name) const
    {
        return Run([&] { return AdvancedEntrySilent::UnregisterLastApplication(Name(name)); });
    }

    bool HasDataFolder() const { return TestSupport::ReadRawValue(sandbox_.Handle(), kQuenby, "DataFolder").has_value(); }
    bool Exists(const std::string& path) const { return TestSupport::KeyExists(sandbox_.Handle(), path); }
    std::vector<std::string> Records() const
    {
        std::vector<std::string> names = TestSupport::RawValueNames(sandbox_.Handle(), kRecords);
        std::sort(names.begin(), names.end());
        return names;
    }
    // DataFolder as 1.2.0 left it: the value, no records.
    void PlantEarlierValue() const
    {
        sandbox_.CreateKey(kQuenby);
        TestSupport::SetRawValue(sandbox_.Handle(), kQuenby, "DataFolder", REG_SZ, std::string("C:\\Docs\0", 9));
    }

    TestSupport::RegistrySandbox sandbox_;
};

// Two applications, removed in both orders: the value stays with the first
// removal and goes with the second, and the keys go with it.
TEST_F(ApplicationRecords, TheValueGoesWithTheLastRecordedApplication)
{
    struct Order {
        const char* label;
        const wchar_t* first;
        const wchar_t* second;
    };
    for (const Order& order : {Order{"Reader first", L"Course Reader", L"Course Atlas"},
                               Order{"Atlas first", L"Course Atlas", L"Course Reader"}}) {
        SCOPED_TRACE(order.label);
        sandbox_.CreateKey("SOFTWARE");
        ASSERT_EQ(Register(L"Course Reader").rfind("stored: ", 0), 0u);
        ASSERT_EQ(Register(L"Course Atlas").rfind("stored: ", 0), 0u);
        EXPECT_EQ(Records(), (std::vector<std::string>{"Course Atlas", "Course Reader"})) << "a marker on a clean machine";
        const std::optional<TestSupport::RawValue> record =
            TestSupport::ReadRawValue(sandbox_.Handle(), kRecords, "Course Reader");
        ASSERT_TRUE(record);
        EXPECT_EQ(record->type, static_cast<DWORD>(REG_SZ));

        EXPECT_EQ(Unregister(order.first), "registration-kept: 1 other application recorded");
        EXPECT_TRUE(HasDataFolder());
        EXPECT_EQ(Unregister(order.second), "unregistered");
        EXPECT_FALSE(HasDataFolder());
        EXPECT_FALSE(Exists("SOFTWARE\\Varnholt")) << "the emptied keys stay";
        EXPECT_TRUE(Exists("SOFTWARE"));
        EXPECT_EQ(Unregister(order.second), "unregistered") << "a second uninstall";
    }
}

// A repair records again, a name differing in letter case or spelled in
// UTF-16 only is the same record, and the uninstall of an application never
// recorded removes the value of those that were not either.
TEST_F(ApplicationRecords, OneRecordPerApplicationName)
{
    ASSERT_EQ(Register(L"Course Reader").rfind("stored", 0), 0u);
    ASSERT_EQ(Register(L"Course Reader").rfind("stored", 0), 0u);
    ASSERT_EQ(Register(L"\x041A\x0443\x0440\x0441").rfind("stored", 0), 0u);  // "Курс"
    EXPECT_EQ(Records().size(), 2u);
    EXPECT_EQ(Unregister(L"Never Installed"), "registration-kept: 2 other applications recorded");
    EXPECT_EQ(Unregister(L"COURSE READER"), "registration-kept: 1 other application recorded");
    EXPECT_EQ(Unregister(L"\x041A\x0443\x0440\x0441"), "unregistered");
    EXPECT_FALSE(HasDataFolder());
}

// A machine set up before the records: no ordinary uninstall removes its
// value, whatever was installed and removed after; the last-application form
// does, and then the records begin afresh.
TEST_F(ApplicationRecords, AValueFromBeforeTheRecordsStays)
{
    PlantEarlierValue();
    EXPECT_EQ(Unregister(L"Course Reader"), "registration-kept: DataFolder predates the application records");
    ASSERT_EQ(Register(L"Course Reader").rfind("stored", 0), 0u);
    ASSERT_EQ(Register(L"Course Atlas").rfind("stored", 0), 0u);
    EXPECT_EQ(Records(), (std::vector<std::string>{kMarker, "Course Atlas", "Course Reader"}));
    const std::string kept = "registration-kept: an application installed before the records may use it";
    EXPECT_EQ(Unregister(L"Course Reader"), kept);
    EXPECT_EQ(Unregister(L"Course Atlas"), kept);
    EXPECT_TRUE(HasDataFolder());
    EXPECT_EQ(Records(), std::vector<std::string>{kMarker});
    ASSERT_EQ(Register(L"Course Reader").rfind("stored", 0), 0u);
    EXPECT_EQ(Records(), (std::vector<std::string>{kMarker, "Course Reader"})) << "a second marker, or none";

    EXPECT_EQ(UnregisterLast(L"Course Reader"), "unregistered");
    EXPECT_FALSE(HasDataFolder());
    EXPECT_FALSE(Exists("SOFTWARE\\Varnholt"));
    ASSERT_EQ(Register(L"Course Reader").rfind("stored", 0), 0u);
    EXPECT_EQ(Records(), std::vector<std::string>{"Course Reader"}) << "the value this install stored is no earlier one";
}

// The last-application form takes the value whatever is recorded; the other
// records stay and their own uninstall ends the records.
TEST_F(ApplicationRecords, TheLastApplicationFormRemovesTheValueAndKeepsOtherRecords)
{
    PlantEarlierValue();
    ASSERT_EQ(Register(L"Course Reader").rfind("stored", 0), 0u);
    ASSERT_EQ(Register(L"Course Atlas").rfind("stored", 0), 0u);
    EXPECT_EQ(UnregisterLast(L"Course Reader"), "unregistered: 1 other application recorded");
    EXPECT_FALSE(HasDataFolder());
    EXPECT_EQ(Records(), std::vector<std::string>{"Course Atlas"});
    EXPECT_EQ(Unregister(L"Course Atlas"), "unregistered");
    EXPECT_FALSE(Exists("SOFTWARE\\Varnholt"));
    // The 1.2.0 form with no records at all, and nothing there.
    PlantEarlierValue();
    EXPECT_EQ(UnregisterLast(L"Course Reader"), "unregistered");
    EXPECT_FALSE(Exists("SOFTWARE\\Varnholt"));
    EXPECT_EQ(UnregisterLast(L"Course Reader"), "unregistered");
}

// The keys go only while they hold nothing: another value or subkey of the
// vendor's keeps its key (and the one above).
TEST_F(ApplicationRecords, OnlyEmptyKeysGo)
{
    struct Case {
        const char* label;
        const char* otherKey;    // made before, or ""
        const char* otherValue;  // a value of Quenby's, or ""
        bool quenbyStays;
        bool varnholtStays;
    };
    const Case cases[] = {
        {"nothing else", "", "", false, false},
        {"another value of Quenby's", "", "Other", true, true},
        {"another key of the vendor's", "SOFTWARE\\Varnholt\\Other", "", false, true},
        {"a subkey of Quenby's", "SOFTWARE\\Varnholt\\Quenby\\Rollback", "", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        for (const bool last : {false, true}) {
            SCOPED_TRACE(last ? "the last-application form" : "the ordinary form");
            RegDeleteTreeA(sandbox_.Handle(), "SOFTWARE");
            ASSERT_EQ(Register(L"App").rfind("stored", 0), 0u);
            if (*c.otherKey)
                sandbox_.CreateKey(c.otherKey);
            if (*c.otherValue)
                TestSupport::SetRawValue(sandbox_.Handle(), kQuenby, c.otherValue, REG_SZ, std::string("x\0", 2));
            EXPECT_EQ(last ? UnregisterLast(L"App") : Unregister(L"App"), "unregistered");
            EXPECT_FALSE(HasDataFolder());
            EXPECT_FALSE(Exists(kRecords));
            EXPECT_EQ(Exists(kQuenby), c.quenbyStays);
            EXPECT_EQ(Exists("SOFTWARE\\Varnholt"), c.varnholtStays);
            if (*c.otherValue) {
                EXPECT_TRUE(TestSupport::ReadRawValue(sandbox_.Handle(), kQuenby, c.otherValue));
            }
            if (*c.otherKey) {
                EXPECT_TRUE(Exists(c.otherKey));
            }
        }
    }
}

// A name the rules refuse is never recorded, and its uninstall changes
// nothing: the marker's own name among them, so that no application's
// uninstall can remove it.
TEST_F(ApplicationRecords, RefusedNamesChangeNothing)
{
    PlantEarlierValue();
    ASSERT_EQ(Register(L"Course Reader").rfind("stored", 0), 0u);
    for (const wchar_t* name : {L"", L"..\\Escape", L"CON", L"<earlier applications>", L"a:b"}) {
        SCOPED_TRACE(testing::Message() << "a name of " << std::wstring(name).size() << " characters");
        EXPECT_EQ(Register(name).rfind("app-name-refused: ", 0), 0u);
        EXPECT_EQ(Unregister(name).rfind("app-name-refused: ", 0), 0u);
        EXPECT_EQ(Records(), (std::vector<std::string>{kMarker, "Course Reader"}));
        EXPECT_TRUE(HasDataFolder());
    }
}

// A key that cannot be written: the install records nothing and stores
// nothing; the uninstall keeps the value. Handles are checked by Run.
TEST_F(ApplicationRecords, AKeyThatCannotBeWrittenKeepsWhatIsThere)
{
    ASSERT_EQ(Register(L"Course Reader").rfind("stored", 0), 0u);
    sandbox_.Restrict(kRecords, KEY_READ);
    EXPECT_EQ(Register(L"Course Atlas").rfind("key-not-writable: the records key could not be created: error ", 0), 0u)
        << Register(L"Course Atlas");
    EXPECT_EQ(Unregister(L"Course Reader").rfind("key-not-writable: the records key could not be opened: error ", 0), 0u);
    EXPECT_EQ(UnregisterLast(L"Course Reader").rfind("key-not-writable: ", 0), 0u);
    EXPECT_EQ(Records(), std::vector<std::string>{"Course Reader"});
    sandbox_.Restrict(kRecords, KEY_ALL_ACCESS);

    sandbox_.Restrict(kQuenby, KEY_READ);
    EXPECT_EQ(Unregister(L"Course Reader").rfind("key-not-writable: the key could not be opened: error ", 0), 0u);
    EXPECT_EQ(UnregisterLast(L"Course Reader").rfind("key-not-writable: the key could not be opened: error ", 0), 0u);
    EXPECT_TRUE(HasDataFolder());
    EXPECT_EQ(Records(), std::vector<std::string>{"Course Reader"});
}

// The plain steps of the forms without a name keep what they did: the value
// only, the key with its records.
TEST_F(ApplicationRecords, TheNamelessStepsLeaveTheRecordsAlone)
{
    ASSERT_EQ(Register(L"Course Reader").rfind("stored", 0), 0u);
    EXPECT_EQ(Run([] { return AdvancedEntrySilent::UnregisterDataFolder(); }), "unregistered");
    EXPECT_EQ(Records(), std::vector<std::string>{"Course Reader"});
    EXPECT_EQ(Run([] { return AdvancedEntrySilent::RegisterDataFolder(nullptr); }).rfind("stored", 0), 0u);
    EXPECT_EQ(Records(), std::vector<std::string>{"Course Reader"});
    EXPECT_EQ(Unregister(L"Course Reader"), "unregistered");
    EXPECT_FALSE(Exists("SOFTWARE\\Varnholt"));
}

}  // namespace
