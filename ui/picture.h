// A picture as its file holds it: the bytes of a JPEG, PNG or BMP. The
// toolkit and the game only carry it; the backend decodes it once, when it
// is first needed, and keeps what it made behind a type only it knows.
#pragma once

#include <memory>
#include <span>
#include <vector>

namespace ui {

class Picture {
public:
    Picture() = default;
    // The bytes are copied. Bytes that are not a picture draw nothing.
    static Picture fromBytes(std::span<const unsigned char> bytes) {
        auto copy = std::make_shared<const std::vector<unsigned char>>(bytes.begin(), bytes.end());
        Picture p;
        p.bytes_ = *copy;
        p.owned_ = std::move(copy);
        return p;
    }
    // Bytes that last as long as the program, such as its built-in
    // artwork, are used where they lie.
    static Picture fromBuiltInBytes(std::span<const unsigned char> bytes) {
        Picture p;
        p.bytes_ = bytes;
        return p;
    }

    // Makes the colour of the lower-left pixel transparent, as a button's
    // picture pair marks its corners.
    void keyLowerLeft() {
        keyLowerLeft_ = true;
        decoded_.reset();
    }
    bool keyedLowerLeft() const { return keyLowerLeft_; }

    bool empty() const { return bytes_.empty(); }
    std::span<const unsigned char> bytes() const { return bytes_; }

    // The backend's decoded form, made by it and dropped with the picture.
    struct Decoded;
    std::shared_ptr<Decoded>& decoded() const { return decoded_; }

private:
    std::span<const unsigned char> bytes_;
    std::shared_ptr<const std::vector<unsigned char>> owned_;  // what bytes_ views, unless built in
    bool keyLowerLeft_ = false;
    mutable std::shared_ptr<Decoded> decoded_;
};

}  // namespace ui
