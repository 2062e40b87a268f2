// Picture encoding into memory, the ".res" scramble and file writing.
#include "output.h"

#include <SDL2/SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "wire/res_key.h"

namespace assetgen {

namespace {

// An SDL_RWops that appends to a byte vector.
struct VecStream {
  std::vector<std::uint8_t>* out;
  Sint64 pos;
};

// Reports the vector's current length, not the write position, so a seek past the end does not
// change the size until something is written there.
Sint64 VsSize(SDL_RWops* rw) { return Sint64(static_cast<VecStream*>(rw->hidden.unknown.data1)->out->size()); }

Sint64 VsSeek(SDL_RWops* rw, Sint64 offset, int whence) {
  auto* vs = static_cast<VecStream*>(rw->hidden.unknown.data1);
  // RW_SEEK_SET counts from 0, RW_SEEK_CUR from the current position, and any other whence from
  // the vector's end. For example, with 100 bytes written, seek(-4, RW_SEEK_END) gives position
  // 96.
  Sint64 base = whence == RW_SEEK_SET ? 0 : whence == RW_SEEK_CUR ? vs->pos : Sint64(vs->out->size());
  vs->pos = base + offset;
  return vs->pos;
}

size_t VsRead(SDL_RWops*, void*, size_t, size_t) { return 0; }

// The vector grows only when a write reaches past its end; a write over earlier bytes keeps its
// length. For example, with size 10 and pos 8, a 4-byte write resizes to 12.
size_t VsWrite(SDL_RWops* rw, const void* ptr, size_t size, size_t num) {
  auto* vs = static_cast<VecStream*>(rw->hidden.unknown.data1);
  size_t n = size * num;
  if (size_t(vs->pos) + n > vs->out->size()) vs->out->resize(size_t(vs->pos) + n);
  std::memcpy(vs->out->data() + vs->pos, ptr, n);
  vs->pos += Sint64(n);
  return num;
}

// Deletes only the VecStream wrapper. The vector it points to stays with the caller, which is why
// EncodePng and EncodeJpg can return it.
int VsClose(SDL_RWops* rw) {
  delete static_cast<VecStream*>(rw->hidden.unknown.data1);
  SDL_FreeRW(rw);
  return 0;
}

SDL_RWops* OpenVecStream(std::vector<std::uint8_t>* out) {
  SDL_RWops* rw = SDL_AllocRW();
  rw->size = VsSize;
  rw->seek = VsSeek;
  rw->read = VsRead;
  rw->write = VsWrite;
  rw->close = VsClose;
  rw->type = SDL_RWOPS_UNKNOWN;
  rw->hidden.unknown.data1 = new VecStream{out, 0};
  return rw;
}

// Prints the SDL error text with what failed and exits with status 1, so callers never see a
// failed encode.
[[noreturn]] void Fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "korvane-assetgen: %s %s: %s\n", what, detail.c_str(), SDL_GetError());
  std::exit(1);
}

}  // namespace

std::vector<std::uint8_t> EncodePng(SDL_Surface* s) {
  std::vector<std::uint8_t> out;
  // Passing 1 makes the saver close the stream itself, which runs VsClose and frees the wrapper.
  if (IMG_SavePNG_RW(s, OpenVecStream(&out), 1) != 0) Fail("cannot encode", "a PNG");
  return out;
}

std::vector<std::uint8_t> EncodeJpg(SDL_Surface* s, int quality) {
  std::vector<std::uint8_t> out;
  // The picture is converted to 24-bit RGB first, dropping any alpha channel, and the converted
  // copy is freed once it is encoded.
  SDL_Surface* rgb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGB24, 0);
  if (IMG_SaveJPG_RW(rgb, OpenVecStream(&out), 1, quality) != 0) Fail("cannot encode", "a JPEG");
  SDL_FreeSurface(rgb);
  return out;
}

void Scramble(std::vector<std::uint8_t>& bytes) {
  // XOR with the same key undoes itself, so a second call restores the bytes. Only the first
  // kResScrambledBytes bytes change, or all of them when the buffer is shorter.
  for (std::size_t i = 0; i < gfx::kResScrambledBytes && i < bytes.size(); ++i) bytes[i] ^= gfx::kResKey;
}

void MakeDirs(const std::string& dir) {
  std::error_code ec;
  // The error_code overload reports failure instead of throwing, and a directory that already
  // exists is not an error.
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    std::fprintf(stderr, "korvane-assetgen: cannot create %s: %s\n", dir.c_str(), ec.message().c_str());
    std::exit(1);
  }
}

void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  MakeDirs(std::filesystem::path(path).parent_path().string());
  std::FILE* f = std::fopen(path.c_str(), "wb");
  // Short-circuit order: fwrite runs only on an open file and fclose only after a full write. A
  // failing fclose still counts, since buffered bytes are flushed there.
  if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0) {
    std::fprintf(stderr, "korvane-assetgen: cannot write %s\n", path.c_str());
    std::exit(1);
  }
}

}  // namespace assetgen
