#pragma once
// Little-endian binary writing and reading for the game's own small file formats, so a file moves
// between machines. The reader never reads past its end: a short read turns `ok` false and reads 0
// from then on, so a decoder checks `ok` once at the end instead of after every field.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class ByteWriter {
public:
    std::string out;
    void U8(std::uint8_t v) { out.push_back(static_cast<char>(v)); }
    void U16(std::uint16_t v) { Int(v, 2); }
    void U32(std::uint32_t v) { Int(v, 4); }
    void U64(std::uint64_t v) { Int(v, 8); }
    void I32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }
    void I64(std::int64_t v) { U64(static_cast<std::uint64_t>(v)); }
    void F32(float v) { U32(std::bit_cast<std::uint32_t>(v)); }
    void F64(double v) { U64(std::bit_cast<std::uint64_t>(v)); }
    void Str(std::string_view s) {  // its length, then its bytes
        U32(static_cast<std::uint32_t>(s.size()));
        out.append(s);
    }

private:
    void Int(std::uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) U8(static_cast<std::uint8_t>(v >> (8 * i)));
    }
};

class ByteReader {
public:
    explicit ByteReader(std::string_view in) : in_(in) {}
    bool ok = true;
    std::size_t left() const { return in_.size() - at_; }
    std::uint8_t U8() {
        if (!ok || at_ >= in_.size()) return ok = false, 0;
        return static_cast<std::uint8_t>(in_[at_++]);
    }
    std::uint16_t U16() { return static_cast<std::uint16_t>(Int(2)); }
    std::uint32_t U32() { return static_cast<std::uint32_t>(Int(4)); }
    std::uint64_t U64() { return Int(8); }
    std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
    std::int64_t I64() { return static_cast<std::int64_t>(U64()); }
    float F32() { return std::bit_cast<float>(U32()); }
    double F64() { return std::bit_cast<double>(U64()); }
    std::string Str() {
        const std::uint32_t n = U32();
        if (!ok || n > left()) return ok = false, std::string();
        std::string s(in_.substr(at_, n));
        at_ += n;
        return s;
    }

private:
    std::uint64_t Int(int bytes) {
        std::uint64_t v = 0;
        for (int i = 0; i < bytes; ++i) v |= static_cast<std::uint64_t>(U8()) << (8 * i);
        return v;
    }
    std::string_view in_;
    std::size_t at_ = 0;
};
