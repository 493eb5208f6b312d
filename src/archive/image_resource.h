// Expanding a resource of the runtime image that jlink stored compressed: each layer begins
// with a resource header that names its compressor ("zip", or "compact-cp" for the sharing
// of constant-pool strings), and the layers stack until the bytes no longer begin with one.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "archive/image_format.h"

namespace tessor::archive::image {

enum class Expand { Ok, Damaged, Unsupported, CantInflate };

// No resource stacks more layers than this (jlink writes one, two at most).
constexpr int MAX_LAYERS = 8;

// Expands the bytes in `cur` (a resource as stored) layer by layer until they are the
// resource's own `size` bytes, using `next` as the second buffer; the result is left in
// `cur`. Each layer is checked before its bytes are made: a declared size beyond what its
// compressor can reach from its input, or beyond the resource's size (and the headers of the
// layers below it), is Damaged. Unsupported leaves the compressor's name in *compressor.
Expand expandResource(std::vector<std::uint8_t>& cur, std::vector<std::uint8_t>& next, std::uint64_t size, bool big,
                      const Strings& strings, std::string* compressor);

} // namespace tessor::archive::image
