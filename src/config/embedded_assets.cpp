/*
 * Keeps the front-end files compressed and unpacks them on request. The constructor copies the
 * paths but only views the compressed bytes, so these must outlive every EmbeddedAssets and its
 * copies. Lookups work on those maps, and get passes the bytes it finds to brotli_decompress.
 */
#include "config/embedded_assets.h"

#include <brotli/decode.h>

namespace zelo::config {

Result<std::string> brotli_decompress(std::span<const unsigned char> data) {
  BrotliDecoderState* state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
  if (state == nullptr) return Error("Could not start the Brotli decoder");
  std::string out;
  size_t available_in = data.size();
  const uint8_t* next_in = data.data();
  // Starting value that lets the loop run its first round.
  BrotliDecoderResult result = BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT;
  while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
    const size_t offset = out.size();
    // The unpacked size isn't known beforehand, so the buffer grows by four times the input, at
    // least 64 KiB: 10,000 bytes of input add 65,536 per round, 100,000 add 400,000.
    out.resize(offset + std::max<size_t>(data.size() * 4, 64 * 1024));
    size_t available_out = out.size() - offset;
    // Taken anew each round, because the resize may have moved the buffer.
    auto* next_out = reinterpret_cast<uint8_t*>(out.data() + offset);
    result = BrotliDecoderDecompressStream(state, &available_in, &next_in, &available_out,
                                           &next_out, nullptr);
    // Cuts off what the decoder left unused, so the next round appends right behind the real data.
    out.resize(out.size() - available_out);
  }
  BrotliDecoderDestroyInstance(state);
  // Truncated input ends the loop asking for more input and fails here; so do bytes left over
  // after the end of the stream.
  if (result != BROTLI_DECODER_RESULT_SUCCESS || available_in != 0) {
    return Error("The compressed asset is damaged");
  }
  return out;
}

EmbeddedAssets::EmbeddedAssets(const EmbeddedAssetTable& table) {
  // emplace keeps the first entry if a path occurs twice.
  for (const EmbeddedFile& file : table.files) files_.emplace(std::string(file.path), file.brotli);
  if (!table.shell_script_hash.empty()) {
    global_script_hashes_.emplace_back(table.shell_script_hash);
  }
  // The page has no inline script or style of its own.
  if (files_.contains("/index.html")) page_script_hashes_.emplace("/index.html", std::vector<std::string>{});
}

std::optional<std::string> EmbeddedAssets::get(std::string_view path) const {
  auto found = files_.find(path);
  if (found == files_.end()) return std::nullopt;
  Result<std::string> data = brotli_decompress(found->second);
  // A file that doesn't unpack looks the same to the caller as a path that isn't there, though
  // contains still reports it.
  if (!data) return std::nullopt;
  return std::move(data).value();
}

bool EmbeddedAssets::contains(std::string_view path) const { return files_.contains(path); }

std::vector<std::string> EmbeddedAssets::paths() const {
  std::vector<std::string> out;
  for (const auto& [path, data] : files_) out.push_back(path);
  return out;
}

std::vector<std::string> EmbeddedAssets::page_script_hashes(std::string_view path) const {
  auto found = page_script_hashes_.find(path);
  return found == page_script_hashes_.end() ? std::vector<std::string>{} : found->second;
}

}  // namespace zelo::config
