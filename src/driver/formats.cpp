// The table of output formats.
#include "driver/formats.h"

#include "jasmin/jasmin.h"
#include "json/json.h"
#include "listing/listing.h"
#include "refs/refs.h"

namespace tessor {

namespace {

// Fits printers with differing parameters to the one signature the table's rows hold, so a caller
// prints through whichever row is current. A word is looked up to a row, and choosing that row
// changes what later calls get.
StatusCode printDefault(const PrinterContext& cx, std::span<const u1>) {
    showClassFile_default(cx);
    return STATUS_OK;
}

StatusCode printJasmin(const PrinterContext& cx, std::span<const u1>) { return showClassFile_jasmin(cx); }

StatusCode printJson(const PrinterContext& cx, std::span<const u1> bytes) { return showClassFile_json(cx, bytes); }

StatusCode printRefs(const PrinterContext& cx, std::span<const u1>) { return showClassFile_refs(cx); }

// The default listing first: it is the format until -o chooses another.
constexpr OutputFormat formats[] = {
    {{"default", "javaa"}, ".txt", false, false, false, nullptr, printDefault},
    {{"jasmin", ""}, ".j", false, false, false, nullptr, printJasmin},
    {{"json", ""}, ".json", true, true, false, nullptr, printJson},
    {{"refs", ""}, ".tsv", true, false, true, refsHeader, printRefs},
};
const OutputFormat* chosen = &formats[0];

} // namespace

const OutputFormat& currentFormat() { return *chosen; }

// Keeps the address, not a copy, so the format must outlive its use, as the table's static rows
// do.
void chooseFormat(const OutputFormat& format) { chosen = &format; }

const OutputFormat& defaultFormat() { return formats[0]; }

const OutputFormat* formatNamed(std::string_view word) {
    // Unused second words are empty and skipped, so an empty word gives null rather than the first
    // row with a gap.
    for (const OutputFormat& f : formats)
        for (std::string_view w : f.words)
            if (!w.empty() && w == word)
                return &f;
    return nullptr;
}

} // namespace tessor
