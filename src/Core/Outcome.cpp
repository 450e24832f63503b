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

Verdict VerdictOf(Outcome outcome, std::string detail)
{
    Verdict verdict;
    verdict.Outcome = outcome;
    verdict.Detail = std::move(detail);
    return verdict;
}

std::string OutcomeLine(const char* product, const char* version, const char* exportName,
                        const Verdict& verdict)
{
    std::string line = product;
    line += ' ';
    line += version;
    line += ": ";
    line += exportName;
    line += ": ";
    line += OutcomeWord(verdict.Outcome);
    if (!verdict.Detail.empty()) {
        line += ": ";
        for (const char c : verdict.Detail)
            line += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? '?' : c;
    }
    return line;
}

}  // namespace AdvancedEntrySilent
