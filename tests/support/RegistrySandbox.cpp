/*
 * Gives each running test a registry key of its own and looks at keys through the Win32 API
 * directly. The sandbox path comes from the current test's name; the constructor clears that path
 * and creates the key, and the destructor closes the handle, clears the path again and prunes
 * parents left empty. Clearing relies on Restrict, which leaves enough rights on a key for
 * ForceDelete to regain access. The free functions open and close their own handles and share no
 * state with the sandbox, except the probes, which ask about a handle the caller holds.
 */
#include "RegistrySandbox.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace TestSupport {

namespace {

constexpr DWORD kLongestKeyName = 256;      // 255 characters and the NUL
constexpr DWORD kLongestValueName = 16384;  // 16383 characters and the NUL

std::string CurrentTestPath()
{
    // Null outside a running test, so a sandbox can only be made while a test runs, its fixture's
    // construction included.
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string path = std::string("Software\\AdvancedEntrySilentTests\\") + test->test_suite_name() + "\\" + test->name();
    // Parameterized tests have slashes in their names: suite "Views/Read" with test "Missing/0"
    // ends in "Views.Read\Missing.0".
    for (char& c : path)
        if (c == '/')
            c = '.';
    return path;
}

// A protected DACL that grants Everyone `rights` and nothing else.
LONG SetEveryoneDacl(HKEY key, REGSAM rights)
{
    SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
    PSID everyone = nullptr;
    if (!AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone))
        return static_cast<LONG>(GetLastError());
    // An ACL must be DWORD-aligned. One entry for this SID needs 28 bytes: 8 for the ACL header, 8
    // for the entry's header and mask, 12 for the SID.
    alignas(DWORD) unsigned char aclBytes[256];
    PACL acl = reinterpret_cast<PACL>(aclBytes);
    SECURITY_DESCRIPTOR descriptor;
    LONG result = ERROR_SUCCESS;
    // The chain stops at the first step that fails, so GetLastError still belongs to that step.
    // The protected flag keeps entries of the parent key from being inherited beside the single
    // one set here.
    if (!InitializeAcl(acl, sizeof aclBytes, ACL_REVISION) || !AddAccessAllowedAce(acl, ACL_REVISION, rights, everyone) ||
        !InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) ||
        !SetSecurityDescriptorDacl(&descriptor, TRUE, acl, FALSE) ||
        !SetSecurityDescriptorControl(&descriptor, SE_DACL_PROTECTED, SE_DACL_PROTECTED))
        result = static_cast<LONG>(GetLastError());
    else
        result = RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, &descriptor);
    // The ACL holds its own copy of the SID, and the result is already stored, so freeing here
    // affects neither.
    FreeSid(everyone);
    return result;
}

// Deletes parent\name with everything below it, first giving back full
// access to keys that a test restricted (also those a crashed run left).
void ForceDelete(HKEY parent, const std::string& name)
{
    HKEY key = nullptr;
    // Reading is needed to list the children. A key restricted without read access fails here and
    // takes the detour through WRITE_DAC, a right that Restrict leaves granted.
    if (RegOpenKeyExA(parent, name.c_str(), 0, KEY_READ | DELETE, &key) != ERROR_SUCCESS) {
        HKEY dacl = nullptr;
        if (RegOpenKeyExA(parent, name.c_str(), 0, WRITE_DAC, &dacl) != ERROR_SUCCESS)
            return;  // missing
        SetEveryoneDacl(dacl, KEY_ALL_ACCESS);
        RegCloseKey(dacl);
        // Rights are fixed when a handle is opened, so the new DACL only helps a fresh open.
        if (RegOpenKeyExA(parent, name.c_str(), 0, KEY_READ | DELETE, &key) != ERROR_SUCCESS)
            return;
    }
    // Collect first: deleting while walking shifts the indexes.
    std::vector<std::string> children;
    char child[kLongestKeyName];
    for (DWORD index = 0; RegEnumKeyA(key, index, child, kLongestKeyName) == ERROR_SUCCESS; ++index)
        children.emplace_back(child);
    // RegDeleteKeyA refuses a key that still has subkeys, so the children go first. Each may have
    // a DACL of its own, which the recursive call resets in turn.
    for (const std::string& c : children)
        ForceDelete(key, c);
    RegCloseKey(key);
    // The result is not looked at here; Remove checks afterwards whether the key is gone.
    RegDeleteKeyA(parent, name.c_str());
}

}  // namespace

RegistrySandbox::RegistrySandbox(DWORD options) : path_(CurrentTestPath())
{
    Remove();
    const std::string parent = path_.substr(0, path_.find_last_of('\\'));
    HKEY parentKey = nullptr;
    // The parent is created separately and always non-volatile. RegCreateKeyExA applies its
    // options to every level it creates, so a volatile sandbox would otherwise make the suite's
    // key volatile too, and a later non-volatile test key could not be created below it.
    LONG result = RegCreateKeyExA(HKEY_CURRENT_USER, parent.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                  KEY_ALL_ACCESS, nullptr, &parentKey, nullptr);
    if (result == ERROR_SUCCESS) {
        const std::string leaf = path_.substr(parent.size() + 1);
        result = RegCreateKeyExA(parentKey, leaf.c_str(), 0, nullptr, options, KEY_ALL_ACCESS, nullptr, &key_, nullptr);
        RegCloseKey(parentKey);
    }
    // A constructor cannot return early through ASSERT, so the failure is recorded and the test
    // body still runs.
    if (result != ERROR_SUCCESS)
        ADD_FAILURE() << "cannot create the sandbox HKCU\\" << path_ << ": " << result;
}

RegistrySandbox::~RegistrySandbox()
{
    // A deleted key lingers until its last handle is closed, so the handle goes before the
    // removal.
    if (key_)
        RegCloseKey(key_);
    Remove();
    // The suite's key and the common one go with their last test key.
    std::string parent = path_;
    // Two levels only: from Software\AdvancedEntrySilentTests\Suite\Test the first round reaches
    // Suite and the second AdvancedEntrySilentTests, never Software itself. A level with other
    // subkeys ends the loop, since the level above then has one as well.
    for (int level = 0; level < 2; ++level) {
        parent.erase(parent.find_last_of('\\'));
        if (!RawSubKeys(HKEY_CURRENT_USER, parent).empty())
            break;
        RegDeleteKeyA(HKEY_CURRENT_USER, parent.c_str());
    }
}

void RegistrySandbox::Remove()
{
    ForceDelete(HKEY_CURRENT_USER, path_);
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, path_)) << "the sandbox HKCU\\" << path_ << " stays";
}

void RegistrySandbox::CreateKey(const std::string& subPath, DWORD options) const
{
    HKEY key = nullptr;
    // An existing key is simply opened and keeps its own volatility, whatever `options` says.
    const LONG result =
        RegCreateKeyExA(key_, subPath.c_str(), 0, nullptr, options, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    // ASSERT leaves only this function; the calling test goes on with the failure recorded.
    ASSERT_EQ(result, ERROR_SUCCESS) << "creating " << subPath;
    RegCloseKey(key);
}

void RegistrySandbox::Restrict(const std::string& subPath, REGSAM rights) const
{
    HKEY key = nullptr;
    // The handle asks for WRITE_DAC alone, so a key that is already restricted can be restricted
    // again. Handles opened earlier keep the rights they have.
    ASSERT_EQ(RegOpenKeyExA(key_, subPath.c_str(), 0, WRITE_DAC, &key), ERROR_SUCCESS) << subPath;
    const LONG result = SetEveryoneDacl(key, rights | WRITE_DAC | DELETE);
    RegCloseKey(key);
    ASSERT_EQ(result, ERROR_SUCCESS) << "restricting " << subPath;
}

void SetRawValue(HKEY root, const std::string& subPath, const std::string& name, DWORD type,
                 const std::string& bytes)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(root, subPath.c_str(), 0, KEY_SET_VALUE, &key), ERROR_SUCCESS) << subPath;
    // No terminator is added: a string of two characters is stored as 2 bytes unless the caller's
    // bytes include the NUL.
    const LONG result = RegSetValueExA(key, name.c_str(), 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                                       static_cast<DWORD>(bytes.size()));
    RegCloseKey(key);
    ASSERT_EQ(result, ERROR_SUCCESS) << "storing " << subPath << " " << name;
}

std::optional<RawValue> ReadRawValue(HKEY root, const std::string& subPath, const std::string& name, REGSAM view)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, subPath.c_str(), 0, KEY_QUERY_VALUE | view, &key) != ERROR_SUCCESS)
        return std::nullopt;
    RawValue value;
    DWORD size = 0;
    // The first call only asks for the size, the second fetches the data. A value that grows in
    // between makes the second call fail and gives nullopt; one that shrinks is cut to the size
    // reported last. An empty value is returned with no bytes, which differs from nullopt.
    LONG result = RegQueryValueExA(key, name.c_str(), nullptr, &value.type, nullptr, &size);
    if (result == ERROR_SUCCESS) {
        value.bytes.resize(size);
        result = RegQueryValueExA(key, name.c_str(), nullptr, &value.type,
                                  reinterpret_cast<BYTE*>(value.bytes.data()), &size);
        value.bytes.resize(size);
    }
    RegCloseKey(key);
    if (result != ERROR_SUCCESS)
        return std::nullopt;
    return value;
}

bool KeyExists(HKEY root, const std::string& subPath, REGSAM view)
{
    HKEY key = nullptr;
    // READ_CONTROL needs no right to query or list the key. Any failure to open counts as absent.
    if (RegOpenKeyExA(root, subPath.c_str(), 0, READ_CONTROL | view, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

std::vector<std::string> RawSubKeys(HKEY root, const std::string& subPath)
{
    std::vector<std::string> names;
    HKEY key = nullptr;
    // A key that cannot be opened gives the same empty list as one without subkeys.
    if (RegOpenKeyExA(root, subPath.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return names;
    char name[kLongestKeyName];
    for (DWORD index = 0; RegEnumKeyA(key, index, name, kLongestKeyName) == ERROR_SUCCESS; ++index)
        names.emplace_back(name);
    RegCloseKey(key);
    return names;
}

std::vector<std::string> RawValueNames(HKEY root, const std::string& subPath)
{
    std::vector<std::string> names;
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, subPath.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return names;
    std::string name(kLongestValueName, '\0');
    for (DWORD index = 0;; ++index) {
        // The call takes the buffer's room in `length` and overwrites it with the name's length,
        // so it is set again each round.
        DWORD length = kLongestValueName;
        if (RegEnumValueA(key, index, &name[0], &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        names.emplace_back(name.data(), length);
    }
    RegCloseKey(key);
    return names;
}

LONG QueryKeyInfo(HKEY key)
{
    // With no output requested, only the return code matters, and it shows whether the handle is
    // valid.
    return RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                            nullptr, nullptr);
}

namespace {

// OBJECT_BASIC_INFORMATION of ntdll.
struct ObjectBasicInformation {
    // Four fields of 4 bytes and ten reserved ones make 56 bytes. NtQueryObject is given this
    // size, so the layout must not change.
    ULONG Attributes;
    ACCESS_MASK GrantedAccess;
    ULONG HandleCount;
    ULONG PointerCount;
    ULONG Reserved[10];
};

bool QueryBasicInformation(HKEY key, ObjectBasicInformation& information)
{
    using QueryObject = LONG(__stdcall*)(HANDLE, int, void*, ULONG, ULONG*);
    static const QueryObject query = reinterpret_cast<QueryObject>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQueryObject")));
    information = {};
    ULONG length = 0;
    return query && query(key, 0 /* ObjectBasicInformation */, &information, sizeof information, &length) == 0;
}

}  // namespace

unsigned long HandleCount(HKEY key)
{
    ObjectBasicInformation information;
    // The count includes `key` itself, so an open key gives at least 1 and 0 stands for a failed
    // query.
    return QueryBasicInformation(key, information) ? information.HandleCount : 0;
}

ACCESS_MASK GrantedAccess(HKEY key)
{
    ObjectBasicInformation information;
    return QueryBasicInformation(key, information) ? information.GrantedAccess : 0;
}

std::string Hex(unsigned long value)
{
    // The text takes 11 characters with its NUL, as unsigned long has 32 bits on Windows: 26
    // becomes 0x0000001a.
    char text[16];
    std::snprintf(text, sizeof text, "0x%08lx", value);
    return text;
}

bool RunsUnderWow64()
{
    BOOL wow64 = FALSE;
    return IsWow64Process(GetCurrentProcess(), &wow64) && wow64;
}

}  // namespace TestSupport
