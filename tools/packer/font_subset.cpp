/*
 * Cuts a font down to a set of characters and lists the characters a font maps, both through
 * HarfBuzz's C interface. Both functions open the caller's bytes in place through OpenFace, so
 * those bytes must stay unchanged until the function returns. Smart pointers release the HarfBuzz
 * objects on every way out, throws included.
 */
#include "font_subset.h"

#include <hb-subset.h>
#include <hb.h>

#include <memory>

#include "pack_error.h"

namespace packer {

namespace {

struct BlobFree {
    void operator()(hb_blob_t* b) const { hb_blob_destroy(b); }
};
struct FaceFree {
    void operator()(hb_face_t* f) const { hb_face_destroy(f); }
};
struct InputFree {
    void operator()(hb_subset_input_t* i) const { hb_subset_input_destroy(i); }
};
using Blob = std::unique_ptr<hb_blob_t, BlobFree>;
using Face = std::unique_ptr<hb_face_t, FaceFree>;

// A face over bytes that outlive it (HarfBuzz reads them in place).
Face OpenFace(const std::vector<std::uint8_t>& bytes, unsigned faceIndex) {
    Blob blob(hb_blob_create(reinterpret_cast<const char*>(bytes.data()),
                             static_cast<unsigned>(bytes.size()), HB_MEMORY_MODE_READONLY, nullptr,
                             nullptr));
    // The face takes its own reference to the blob, so the local one may be released on return.
    return Face(hb_face_create(blob.get(), faceIndex));
}

}  // namespace

std::vector<std::uint8_t> SubsetFont(const std::vector<std::uint8_t>& bytes, unsigned faceIndex,
                                     const std::set<char32_t>& characters,
                                     const std::string& display) {
    const Face face = OpenFace(bytes, faceIndex);
    // HarfBuzz answers unreadable data with an empty face rather than null, so the glyph count is
    // what tells.
    if (hb_face_get_glyph_count(face.get()) == 0) {
        throw PackError(display,
                        "is no font HarfBuzz can read (face " + std::to_string(faceIndex) + ")");
    }
    std::unique_ptr<hb_subset_input_t, InputFree> input(hb_subset_input_create_or_fail());
    if (!input) {
        throw PackError(display, "the font subsetter is out of memory");
    }
    hb_set_t* unicodes = hb_subset_input_unicode_set(input.get());
    // A character the font lacks causes no error here; it is simply absent from the result, which
    // FontCharacters can show afterwards.
    for (char32_t c : characters) {
        hb_set_add(unicodes, static_cast<hb_codepoint_t>(c));
    }
    // The missing-glyph box keeps its outline: a character nothing can draw still shows.
    hb_subset_input_set_flags(input.get(), HB_SUBSET_FLAGS_NOTDEF_OUTLINE);
    const Face subset(hb_subset_or_fail(face.get(), input.get()));
    if (!subset) {
        throw PackError(display, "the font subsetter cannot cut this font");
    }
    // Assembles the subset's tables into one font file and returns a reference that Blob must give
    // up.
    const Blob blob(hb_face_reference_blob(subset.get()));
    unsigned length = 0;
    const char* data = hb_blob_get_data(blob.get(), &length);
    if (!data || length == 0) {
        throw PackError(display, "the font subsetter made an empty font");
    }
    // The data belongs to the blob, which ends with this function, hence the copy.
    return std::vector<std::uint8_t>(data, data + length);
}

std::set<char32_t> FontCharacters(const std::vector<std::uint8_t>& bytes, unsigned faceIndex) {
    const Face face = OpenFace(bytes, faceIndex);
    std::unique_ptr<hb_set_t, void (*)(hb_set_t*)> set(hb_set_create(), hb_set_destroy);
    hb_face_collect_unicodes(face.get(), set.get());
    std::set<char32_t> out;
    // This start value makes hb_set_next begin at the smallest member; it returns false after the
    // last one.
    hb_codepoint_t c = HB_SET_VALUE_INVALID;
    while (hb_set_next(set.get(), &c)) {
        out.insert(static_cast<char32_t>(c));
    }
    return out;
}

}  // namespace packer
