// The list-kind table: the names that head parameter-list blocks in files ("\*" + name), and the
// category that places a list of each kind in a data file's set of lists.
#pragma once
#include <cstdint>

constexpr std::int32_t kListKindCount = 84;
constexpr std::int32_t kListKindInvalid = 0;
constexpr std::int32_t kListKindParmlist = 1;
constexpr std::int32_t kListKindFileListEnd = 19;

// The name of a kind; "Invalid" for a kind outside 0..83.
const char* ListKindName(std::int32_t kind);
// The kind whose name is exactly `name` (case-sensitive), or 0 ("Invalid").
std::int32_t ListKindOfName(const char* name);
// The kind of the list header at the start of `text`, reading nothing at or past `end`: after
// "\&" the signed 32-bit little-endian value that follows (0 when its four bytes are not all
// there); after "\*" the table index of the name that runs up to CR LF (0 when there is no CR LF
// before `end` and before a zero byte, or the name is not in the table); 0 for anything else.
std::int32_t ListKindOfHeader(const char* text, const char* end);
// The same for a zero-terminated text that holds six bytes wherever it starts with "\&" (a
// buffer the program made); what comes from a file is read with the bounded form.
std::int32_t ListKindOfHeader(const char* text);
// The category of a kind (0..14); 0 for kinds with no place in a data file and outside 0..83.
std::int32_t ListKindCategory(std::int32_t kind);

class parmlist;
class heap;

// The list object for a kind, made in `h` (the default heap when null) with the given parent,
// or null for a kind that makes no list (the debug log says why, for most of them). The list is
// empty: its reader runs InitExtra and InitParms before it parses a block.
parmlist* MakeListOfKind(std::int32_t kind, heap* h, parmlist* parent);

// The list classes of the list libraries (PC/plists: scan lists, data lists, electrochemistry
// lists, ...) install a maker per kind here, so that this layer needs none of them. A kind that
// has a library class but no maker yet is made as a plain list of the kind, which holds nothing
// and whose reader skips every line.
using ListMaker = parmlist* (*)(std::int32_t kind, heap* h, parmlist* parent);
void SetListMaker(std::int32_t kind, ListMaker maker);  // null: none again
bool HasListMaker(std::int32_t kind);

// The scan lists (kinds 5, 6 and 12 to 17): one maker for all of them.
using ScanListMaker = ListMaker;
void SetScanListMaker(ScanListMaker maker);
bool HasScanListMaker();
