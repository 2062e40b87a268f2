// The picture loader: reads a scrambled ".res" file, restores its first bytes,
// decodes it, zooms it once and turns it into the sprite's texture.
//
// The work is in two halves so the slow one can run on any thread: DecodePicture
// (file, decode, zoom; no log, no renderer) and SpriteFromPicture (the log lines
// and the texture, on the main thread). LoadSprite is both in a row.
#pragma once

#include <cstdint>
#include <string>

struct SDL_Surface;

namespace gfx {

struct Sprite;

// How LoadSprite reads its two numbers a and b.
inline constexpr std::uint8_t kLoadZoom = 0;   // a, b are zoom factors for width and height
inline constexpr std::uint8_t kLoadFit = 1;    // a, b are the wanted width and height in pixels
// Any other mode loads the picture at its own size and ignores a and b.
inline constexpr std::uint8_t kLoadAsIs = 2;

// Loads the picture at path into sprite, replacing (and freeing) any texture it had,
// also when this load fails. On success the sprite is visible and width/height are
// the texture's size; on failure it has no texture and false is returned.
bool LoadSprite(Sprite& sprite, const char* path, float a, float b, std::uint8_t mode);

// A picture decoded and zoomed but not yet a texture, or why it is not there.
struct DecodedPicture {
    enum class Failure : std::uint8_t {
        None,     // surface holds the picture
        Open,     // the file cannot be opened
        Decode,   // the file cannot be read or is no picture
        Zoom,     // the zoomer cannot size the zoom asked for
    };
    SDL_Surface* surface = nullptr;   // owned by whoever holds the result; nullptr on failure
    Failure failure = Failure::None;
    std::string error;                // SDL's message for Open and Decode

    DecodedPicture() = default;
    DecodedPicture(DecodedPicture&& other) noexcept;
    DecodedPicture& operator=(DecodedPicture&& other) noexcept;
    DecodedPicture(const DecodedPicture&) = delete;
    DecodedPicture& operator=(const DecodedPicture&) = delete;
    ~DecodedPicture();
};

// Reads, restores, decodes and zooms the picture at file (already resolved with
// files::ResPath). Safe on any thread: it logs nothing and touches no client state.
DecodedPicture DecodePicture(const std::string& file, float a, float b, std::uint8_t mode);

// The second half of LoadSprite for a picture decoded from path: logs what LoadSprite
// logs, in the same order, and on success gives sprite a texture made from the
// picture (which is left as it is, so one picture can feed several sprites). The
// sprite must hold no texture yet. False when the picture failed.
bool SpriteFromPicture(Sprite& sprite, const char* path, const DecodedPicture& picture);

}  // namespace gfx
