#pragma once
// Reading files the game does not control (content, stored settings and
// progress): only a regular file of a bounded size is ever read, so that a
// FIFO, a device or a link to one (/dev/zero) can neither block the game nor
// fill its memory.

#include <cstddef>
#include <string>

namespace tare {

enum class FileRead { Good, Missing, Refused };

// Reads the regular file at `path` (a link is followed to what it names) of
// at most `maxBytes` into *text. Missing: nothing at the name. Refused: it
// is something else (a FIFO, a device, a folder, never opened in a way that
// could block), larger than `maxBytes` (checked before and while reading, so
// a file that grows is cut off too), or unreadable; *reason then says why,
// as a phrase like "it is a FIFO, not a regular file" or "larger than 4 MiB".
FileRead ReadRegularFile(const std::string& path, size_t maxBytes, std::string* text, std::string* reason);

// Writes `size` bytes to `path` at once or not at all: into a temp file of
// its own beside it (PATH.tmp-PID-N, created exclusively and never through a
// link), then renamed over the target (a link there is replaced, not
// followed) once every byte and the close went well. With `durable` the
// file is fsynced before the rename and the folder after it, so a power cut
// leaves the old file or the new. False with *error (the target untouched,
// the temp file gone); a full disk and a file size limit are such failures.
bool WriteFileAtomically(const std::string& path, const void* data, size_t size, bool durable,
                         std::string* error);

// "a FIFO", "a folder", "a link", ... for a st_mode.
const char* FileKindName(unsigned mode);

// "256 KiB", "4 MiB": a byte bound as a message shows it.
std::string ByteBoundText(size_t bytes);

}  // namespace tare
