#include "Outcome.h"

#include <utility>

namespace AdvancedEntrySilent {

const char* OutcomeWord(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Written: return "written";
    case Outcome::NoPathOption: return "no-path-option";
    case Outcome::PathCleared: return "path-cleared";
    case Outcome::PathOptionRefused: return "path-option-refused";
    case Outcome::PathNotText: return "path-not-text";
    case Outcome::FilePathTooLong: return "file-path-too-long";
    case Outcome::PathTooLong: return "path-too-long";
    case Outcome::DataFolderMissing: return "data-folder-missing";
    case Outcome::DataFolderNotFolder: return "data-folder-not-folder";
    case Outcome::DataFolderDenied: return "data-folder-denied";
    case Outcome::DataFolderLinked: return "data-folder-linked";
    case Outcome::DataFolderNotWritable: return "data-folder-not-writable";
    case Outcome::FileReadOnly: return "file-read-only";
    case Outcome::FileIsFolder: return "file-is-folder";
    case Outcome::FileHeld: return "file-held";
    case Outcome::WriteFailed: return "write-failed";
    case Outcome::TableNull: return "table-null";
    case Outcome::CommandLineNull: return "command-line-null";
    case Outcome::AppNameNull: return "app-name-null";
    case Outcome::AppNameNotText: return "app-name-not-text";
    case Outcome::AppNameRefused: return "app-name-refused";
    case Outcome::NoDocumentsFolder: return "no-documents-folder";
    case Outcome::DocumentsNotSpelled: return "documents-folder-not-text";
    case Outcome::OutOfMemory: return "out-of-memory";
    case Outcome::Removed: return "removed";
    case Outcome::DataFolderKept: return "data-folder-kept";
    case Outcome::Restored: return "restored";
    case Outcome::NoBackup: return "no-backup";
    case Outcome::Discarded: return "discarded";
    case Outcome::Stored: return "stored";
    case Outcome::KeyNotWritable: return "key-not-writable";
    case Outcome::Unregistered: return "unregistered";
    case Outcome::RegistrationKept: return "registration-kept";
    }
    return "unknown";
}

Verdict VerdictOf(Outcome outcome, TextView detail)
{
    Verdict verdict;
    if (verdict.Detail.Assign(detail))
        verdict.Outcome = outcome;
    return verdict;
}

Verdict VerdictOfError(Outcome outcome, const char* what, long code)
{
    Text detail;
    const bool negative = code < 0;
    const unsigned long magnitude = negative ? 0ul - static_cast<unsigned long>(code) : static_cast<unsigned long>(code);
    if ((what && *what && (!detail.Append(what) || !detail.Append(": "))) || !detail.Append("error ") ||
        (negative && !detail.Append('-')) || !AppendDecimal(detail, magnitude))
        return Verdict();
    Verdict verdict;
    verdict.Outcome = outcome;
    verdict.Detail = std::move(detail);
    return verdict;
}

bool OutcomeLine(const char* product, const char* version, const char* exportName, const Verdict& verdict,
                 Text& line)
{
    Text built;
    if (!built.Append(product) || !built.Append(' ') || !built.Append(version) || !built.Append(": ") ||
        !built.Append(exportName) || !built.Append(": ") || !built.Append(OutcomeWord(verdict.Outcome)))
        return false;
    if (!verdict.Detail.empty()) {
        if (!built.Reserve(built.size() + 2 + verdict.Detail.size()) || !built.Append(": "))
            return false;
        for (const char c : verdict.Detail)
            if (!built.Append(static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? '?' : c))
                return false;
    }
    line = std::move(built);
    return true;
}

void OutcomeLineHead(const char* product, const char* version, const char* exportName, Outcome outcome,
                     char* buffer, std::size_t size)
{
    if (size == 0)
        return;
    std::size_t at = 0;
    const char* const parts[] = {product, " ", version, ": ", exportName, ": ", OutcomeWord(outcome)};
    for (const char* part : parts)
        for (const char* c = part; *c && at + 1 < size; ++c)
            buffer[at++] = *c;
    buffer[at] = '\0';
}

}  // namespace AdvancedEntrySilent
