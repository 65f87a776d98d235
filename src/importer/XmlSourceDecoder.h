// XmlSourceDecoder.h - turns the raw bytes of an XML file into UTF-8 text.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

// Honours a byte-order mark (UTF-8, UTF-16 little or big endian), UTF-16
// without one that starts with "<?", and an XML declaration naming
// ISO-8859-1, windows-1252 or US-ASCII or a common alias of them (names
// compared ignoring case). Everything else is read as UTF-8. Bytes that the
// chosen encoding cannot decode become U+FFFD, so the result is always
// well-formed UTF-8.
class XmlSourceDecoder {
public:
  XmlSourceDecoder() = delete;

  enum class Encoding { Utf8, Utf16LE, Utf16BE, Latin1, Windows1252, Ascii };

  static std::string decode(std::string_view bytes);
  // The same, reusing the bytes' storage when they already are UTF-8.
  static std::string decode(std::string&& bytes);
  // The encoding the bytes announce, and the length of their byte-order mark.
  static Encoding detect(std::string_view bytes, std::size_t& bomLength);

  // How many bytes a file is read at a time: large enough that reading costs
  // little per byte, small enough that a piece adds little to the memory.
  static constexpr std::size_t kPieceSize = std::size_t{1} << 18;
  // Fills the buffer with up to `capacity` bytes; 0 at the end of the input.
  using ByteSource = std::function<std::size_t(char* buffer, std::size_t capacity)>;
  // Takes the next piece of text, the last one marked; false stops the reading.
  using TextSink = std::function<bool(std::string_view text, bool last)>;
  // Decodes the bytes as they arrive, read `pieceSize` at a time, so that a
  // large file is never held whole. The pieces of text add up to exactly
  // what decode() gives for all the bytes at once.
  static void decodePieces(const ByteSource& read, std::size_t pieceSize, const TextSink& sink);
};
