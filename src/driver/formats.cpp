// The table of output formats.
#include "driver/formats.h"

#include "base/options.h"
#include "base/out.h"
#include "driver/driver.h"
#include "jasmin/jasmin.h"
#include "json/json.h"
#include "listing/listing.h"

namespace tessor {

namespace {

StatusCode printDefault(const ClassFile& cf, std::span<const u1>) {
    showClassFile_default(cf);
    return STATUS_OK;
}

StatusCode printJasmin(const ClassFile& cf, std::span<const u1>) { return showClassFile_jasmin(cf); }

StatusCode printJson(const ClassFile& cf, std::span<const u1> bytes) { return showClassFile_json(cf, bytes, buf, out); }

// The default listing first: it is the format when no bit is set.
constexpr OutputFormat formats[] = {
    {{"default", "javaa"}, 0, ".txt", false, false, printDefault},
    {{"jasmin", ""}, OPT_FORMAT_JASMIN, ".j", false, false, printJasmin},
    {{"json", ""}, OPT_FORMAT_JSON, ".json", true, true, printJson},
};

} // namespace

const OutputFormat& currentFormat() {
    for (const OutputFormat& f : formats)
        if (f.bit != 0 && (options & f.bit))
            return f;
    return formats[0];
}

const OutputFormat* formatNamed(std::string_view word) {
    for (const OutputFormat& f : formats)
        for (std::string_view w : f.words)
            if (!w.empty() && w == word)
                return &f;
    return nullptr;
}

std::uint8_t formatBits() {
    std::uint8_t bits = 0;
    for (const OutputFormat& f : formats)
        bits = static_cast<std::uint8_t>(bits | f.bit);
    return bits;
}

} // namespace tessor
