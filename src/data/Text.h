// Text.h - a text field that may be absent, held in one pointer.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

// Behaves as std::optional<std::string>, but takes one pointer in the record
// instead of a whole string: a model holds tens of text fields per element,
// most of them absent, empty or a default colour, and the same id is held by
// the record, the tables that find it and every reference to it.
//
// A present text points at a block holding the string, which copies share.
// The string is read through the text but never changed through it: a text
// changes by assignment, which gives it a block of its own unless it already
// holds its block alone, so texts behave as independent values. The common
// values "", "#FFFFFF", "#000000" and "Connector" each have one block that is
// never freed, and every text set to one of them points at it. A reference
// obtained from a text stays valid while the text is moved.
//
// Texts are not shared between threads.
class Text {
public:
  using value_type = std::string;

  Text() noexcept = default;
  Text(std::nullopt_t) noexcept {}
  Text(std::string value) : bits_(hold(std::move(value))) {}
  Text(const char* value) : Text(std::string(value)) {}
  explicit Text(std::string_view value) : Text(std::string(value)) {}
  Text(const Text& other) noexcept : bits_(other.share()) {}
  Text(Text&& other) noexcept : bits_(std::exchange(other.bits_, 0)) {}
  ~Text() { release(); }

  Text& operator=(const Text& other) noexcept {
    if (this != &other) replace(other.share());
    return *this;
  }
  Text& operator=(Text&& other) noexcept {
    if (this != &other) replace(std::exchange(other.bits_, 0));
    return *this;
  }
  Text& operator=(std::nullopt_t) noexcept {
    reset();
    return *this;
  }
  // A template, so that "text = {}" still picks the move assignment from an
  // empty Text and makes the text absent, as it does for std::optional.
  template <class S>
    requires(std::is_convertible_v<S &&, std::string_view> &&
             !std::is_same_v<std::remove_cvref_t<S>, Text>)
  Text& operator=(S&& value) {
    if (isSoleOwner() && !commonFor(std::string_view(value))) {
      block()->value = std::forward<S>(value);
      block()->hash = 0;
    } else {
      replace(hold(std::string(std::forward<S>(value))));
    }
    return *this;
  }

  bool has_value() const noexcept { return bits_ != 0; }
  explicit operator bool() const noexcept { return bits_ != 0; }

  // Unchecked, as std::optional's: the text must be present. The string
  // cannot be changed in place; assign the text instead.
  const std::string& operator*() const& noexcept { return block()->value; }
  const std::string* operator->() const noexcept { return &block()->value; }

  // Checked: throws std::bad_optional_access when absent.
  const std::string& value() const& {
    if (!bits_) throw std::bad_optional_access();
    return block()->value;
  }
  template <class U>
  std::string value_or(U&& fallback) const {
    return bits_ ? block()->value : std::string(std::forward<U>(fallback));
  }

  template <class... Args>
  const std::string& emplace(Args&&... args) {
    *this = std::string(std::forward<Args>(args)...);
    return block()->value;
  }
  void reset() noexcept { replace(0); }
  void swap(Text& other) noexcept { std::swap(bits_, other.bits_); }

  friend bool operator==(const Text& a, const Text& b) noexcept {
    if (a.bits_ == b.bits_) return true;
    if (!a.bits_ || !b.bits_) return false;
    return a.block()->value == b.block()->value;
  }
  friend bool operator==(const Text& a, std::nullopt_t) noexcept { return !a.bits_; }
  template <class U>
    requires(!std::is_same_v<std::remove_cvref_t<U>, Text> &&
             std::is_convertible_v<const U&, std::string_view>)
  friend bool operator==(const Text& a, const U& b) {
    return a.bits_ && std::string_view(a.block()->value) == std::string_view(b);
  }
  // As std::optional: an absent text orders before every present one.
  friend std::strong_ordering operator<=>(const Text& a, const Text& b) noexcept {
    if (!a.bits_ || !b.bits_) return a.has_value() <=> b.has_value();
    return a.block()->value <=> b.block()->value;
  }

  // The hash of the string, kept with it once worked out: tables look the
  // same ids up many times, and the string itself may lie elsewhere.
  std::size_t hash() const {
    Block* held = block();
    if (held->hash == 0) held->hash = hashOf(held->value);
    return held->hash;
  }

private:
  struct Block {
    std::string value;
    std::uint32_t holders = 1;  // not counted for the common blocks
    std::uint32_t hash = 0;     // 0 until worked out
  };
  // Never 0, so that 0 can mean "not worked out yet".
  static std::uint32_t hashOf(std::string_view value) noexcept {
    const std::size_t full = std::hash<std::string_view>{}(value);
    return static_cast<std::uint32_t>(full ^ (full >> 32)) | 1u;
  }
  // The pointer's lowest bit marks a common block (blocks are aligned).
  static constexpr std::uintptr_t COMMON = 1;

  // The common block of value, or null.
  static const Block* commonFor(std::string_view value) noexcept {
    switch (value.size()) {
      case 0:
        return common(0);
      case 7:
        if (value == "#FFFFFF") return common(1);
        if (value == "#000000") return common(2);
        return nullptr;
      case 9:
        return value == "Connector" ? common(3) : nullptr;
      default:
        return nullptr;
    }
  }
  // Never freed: a text may be read while statics are torn down.
  // Their hashes are worked out at once, as several threads may read them.
  static const Block* common(std::size_t index) {
    static const Block* const blocks[] = {commonBlock(""), commonBlock("#FFFFFF"), commonBlock("#000000"),
                                          commonBlock("Connector")};
    return blocks[index];
  }
  static const Block* commonBlock(const char* value) {
    return new Block{value, 1, hashOf(value)};
  }
  static std::uintptr_t hold(std::string&& value) {
    if (const Block* shared = commonFor(value)) {
      return reinterpret_cast<std::uintptr_t>(shared) | COMMON;
    }
    return reinterpret_cast<std::uintptr_t>(new Block{std::move(value)});
  }

  Block* block() const noexcept { return reinterpret_cast<Block*>(bits_ & ~COMMON); }
  bool isCounted() const noexcept { return bits_ != 0 && (bits_ & COMMON) == 0; }
  bool isSoleOwner() const noexcept { return isCounted() && block()->holders == 1; }
  std::uintptr_t share() const noexcept {
    if (isCounted()) ++block()->holders;
    return bits_;
  }
  void replace(std::uintptr_t bits) noexcept {
    release();
    bits_ = bits;
  }
  void release() noexcept {
    if (isCounted() && --block()->holders == 0) delete block();
    bits_ = 0;
  }

  std::uintptr_t bits_ = 0;  // 0: absent
};

// Not noexcept, as std::hash<std::string> is not fast: hashed tables then keep
// each key's hash instead of hashing the text again on every rehash.
template <>
struct std::hash<Text> {
  std::size_t operator()(const Text& text) const {
    return text ? text.hash() : static_cast<std::size_t>(-3333);
  }
};
