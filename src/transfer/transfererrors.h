/*
 * Numbers the failures of a transfer run and pairs each with its meaning. The run hands a
 * TransferError to its fail(), which stores the result of errorNumber() over the number before, so
 * one number is left for the closing text. The rows of transferErrors follow the enum, which puts
 * a number's row at index number - 1: CopyFailed is 9 and stands at index 8. A new failure needs a
 * value, a row and a larger array size.
 */
#pragma once

#include <array>

namespace transfer {

// The numbers a transfer run shows after "ErrorNO:", one per kind of failure. The run keeps
// the number of the last failure; 0 means none. The table below says what each means; README.md
// lists it for users.
enum class TransferError {
    // Has no row in the table. The run starts on its threads only while its memory holds this, so
    // a failure noted earlier stops it even when the list could be opened.
    None = 0,
    FreeSpaceUnreadable = 1,
    ListTestFailed = 2,
    FolderTestFailed = 3,
    FolderNotMade = 4,
    ListNotOpened = 5,
    UnsafeRecord = 6,
    // The run goes on with the next thread.
    SourceTestFailed = 7,
    // Ends the run like a lack of space, since the room the thread needs cannot be worked out
    // without the length.
    LengthUnreadable = 8,
    // The thread's line is still written to the list, but a move keeps its source files.
    CopyFailed = 9,
    CopyIsSource = 10,
    CopyUnconfirmed = 11,
    AttributesUnreadable = 12,
    DeleteRefused = 13,
    FolderUnreadable = 14,
    FolderNotRemoved = 15,
    LineNotEncodable = 16,
    LineNotWritten = 17,
    ListNotClosed = 18,
    NotFlushed = 19,
    // Set once more after the last threads are finished, so that it replaces failures noted since;
    // only a failed close of the list can still follow it.
    ListReplaced = 20,
};

struct TransferErrorInfo {
    TransferError error;
    const char* meaning; // in English, for the README and for diagnostics
};

// The one table of error numbers.
inline constexpr std::array<TransferErrorInfo, 20> transferErrors{{
    {TransferError::FreeSpaceUnreadable, "The free space of the destination could not be read."},
    {TransferError::ListTestFailed, "Could not tell whether the destination list file exists."},
    {TransferError::FolderTestFailed, "Could not tell whether a destination folder exists."},
    {TransferError::FolderNotMade, "A destination folder could not be created."},
    {TransferError::ListNotOpened, "The destination list file could not be opened for appending."},
    {TransferError::UnsafeRecord,
     "A thread's server, board folder or thread key cannot be used as a file name; the thread "
     "was left alone."},
    {TransferError::SourceTestFailed, "Could not tell whether a thread's source files exist."},
    {TransferError::LengthUnreadable,
     "The length of a thread's source log file could not be read."},
    {TransferError::CopyFailed,
     "A file could not be copied; a file it would have replaced is unchanged."},
    {TransferError::CopyIsSource,
     "The destination file is the source file itself, reached by another path; it was not "
     "copied."},
    {TransferError::CopyUnconfirmed,
     "After copying, a destination file was missing or not as long as its source; the "
     "thread's source files were kept."},
    {TransferError::AttributesUnreadable,
     "The attributes of a thread's source index file could not be read; its source files were "
     "kept."},
    {TransferError::DeleteRefused, "A source file could not be deleted after its copy."},
    {TransferError::FolderUnreadable,
     "A source folder could not be listed to see whether it is empty; it was kept."},
    {TransferError::FolderNotRemoved, "An emptied source folder could not be removed."},
    {TransferError::LineNotEncodable,
     "A thread's list line holds characters that the list's code page (CP932) cannot hold; the "
     "line was not written, and a move kept the thread's source files."},
    {TransferError::LineNotWritten,
     "A thread's line could not be written to the destination list."},
    {TransferError::ListNotClosed, "The destination list file could not be closed cleanly."},
    {TransferError::NotFlushed,
     "A copied file, a destination folder or the destination list could not be flushed to the "
     "medium; a move kept the source files of the threads concerned."},
    {TransferError::ListReplaced,
     "The destination list file was replaced or removed by another program during the run; the "
     "move deleted no source files after that, and the lines of the threads it had listed went "
     "into the file then at that path (made anew if there was none)."},
}};

// The number shown is the enumerator's own value, so renumbering the enum changes what users see.
constexpr int errorNumber(TransferError error) {
    return static_cast<int>(error);
}

} // namespace transfer
