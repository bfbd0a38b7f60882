// Build-time tool: turns files into C++ sources that are compiled into the
// program.
//
//   embed_files assets <out.cpp> <dist folder> <shell script>
//     Every file below the dist folder, Brotli-compressed, keyed by its path
//     ("/index.html", "/assets/index-abc.js"), with the content-security hash
//     ("'sha256-...'") of the shell's own script.
//   embed_files text <out.cpp> <qualified function name> <file>
//     The file's text, returned by that function as a std::string_view.
#include <brotli/encode.h>
#include <glib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream data;
  data << in.rdbuf();
  return data.str();
}

// Always written: the build runs this tool only when an input is newer than
// the output, and an output left untouched would stay older, so every later
// build would run the tool again.
void write_output(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string compress(const std::string& data) {
  size_t size = BrotliEncoderMaxCompressedSize(data.size());
  if (size == 0) size = data.size() + 1024;
  std::string out(size, '\0');
  if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                             data.size(), reinterpret_cast<const uint8_t*>(data.data()), &size,
                             reinterpret_cast<uint8_t*>(out.data()))) {
    throw std::runtime_error("Brotli compression failed");
  }
  out.resize(size);
  return out;
}

std::string sha256_source(const std::string& data) {
  GChecksum* checksum = g_checksum_new(G_CHECKSUM_SHA256);
  g_checksum_update(checksum, reinterpret_cast<const guchar*>(data.data()),
                    static_cast<gssize>(data.size()));
  guint8 digest[32];
  gsize length = sizeof digest;
  g_checksum_get_digest(checksum, digest, &length);
  g_checksum_free(checksum);
  gchar* base64 = g_base64_encode(digest, length);
  std::string source = std::string("'sha256-") + base64 + "'";
  g_free(base64);
  return source;
}

std::string byte_array(const std::string& data) {
  std::string out;
  out.reserve(data.size() * 5);
  char buffer[8];
  for (size_t i = 0; i < data.size(); ++i) {
    std::snprintf(buffer, sizeof buffer, "%u,", static_cast<unsigned char>(data[i]));
    out += buffer;
    if (i % 24 == 23) out += '\n';
  }
  return out;
}

// A raw string literal that cannot end early inside the text.
std::string raw_literal(const std::string& text) {
  std::string delimiter = "zelo";
  while (text.find(")" + delimiter + "\"") != std::string::npos) delimiter += "_";
  return "R\"" + delimiter + "(" + text + ")" + delimiter + "\"";
}

int embed_assets(const fs::path& out, const fs::path& dist, const fs::path& shell_script) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(dist)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  if (files.empty()) throw std::runtime_error("no files in " + dist.string());

  std::string arrays;
  std::string table;
  for (size_t i = 0; i < files.size(); ++i) {
    // Appended rather than "/" + path: GCC 12 at -O3 reports a false
    // -Wrestrict on that operator+ overload.
    std::string key = "/";
    key += fs::relative(files[i], dist).generic_string();
    std::string compressed = compress(read_file(files[i]));
    arrays += "const unsigned char kFile" + std::to_string(i) + "[] = {\n" +
              byte_array(compressed) + "};\n";
    table += "    {" + raw_literal(key) + ", {kFile" + std::to_string(i) + ", sizeof kFile" +
             std::to_string(i) + "}},\n";
  }
  std::string text =
      "// Generated at build time from the front-end build output; do not edit.\n"
      "#include \"config/embedded_assets.h\"\n\n"
      "namespace zelo::config {\nnamespace {\n\n" +
      arrays + "\nconst EmbeddedFile kFiles[] = {\n" + table +
      "};\n\n}  // namespace\n\n"
      "EmbeddedAssetTable embedded_asset_table() {\n"
      "  return EmbeddedAssetTable{kFiles, " +
      raw_literal(sha256_source(read_file(shell_script))) +
      "};\n}\n\n}  // namespace zelo::config\n";
  write_output(out, text);
  return 0;
}

int embed_text(const fs::path& out, const std::string& function, const fs::path& input) {
  std::string name = function;
  std::string ns;
  if (auto colon = function.rfind("::"); colon != std::string::npos) {
    ns = function.substr(0, colon);
    name = function.substr(colon + 2);
  }
  std::string text = "// Generated at build time from " + input.filename().string() +
                     "; do not edit.\n#include <string_view>\n\n";
  if (!ns.empty()) text += "namespace " + ns + " {\n\n";
  text += "std::string_view " + name + "() {\n  return " + raw_literal(read_file(input)) +
          ";\n}\n";
  if (!ns.empty()) text += "\n}  // namespace " + ns + "\n";
  write_output(out, text);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "assets" && argc == 5) return embed_assets(argv[2], argv[3], argv[4]);
    if (mode == "text" && argc == 5) return embed_text(argv[2], argv[3], argv[4]);
    std::cerr << "usage: embed_files assets <out.cpp> <dist> <shell script>\n"
                 "       embed_files text <out.cpp> <function> <file>\n";
  } catch (const std::exception& error) {
    std::cerr << "embed_files: " << error.what() << "\n";
  }
  return 1;
}
