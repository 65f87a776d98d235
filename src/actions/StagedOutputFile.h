// StagedOutputFile.h - an output file that appears only once it is complete.
#pragma once

#include <filesystem>
#include <fstream>
#include <iosfwd>
#include <string_view>
#include <vector>

// Writes to a temporary file beside the output and renames it over the
// output on commit, so a failed conversion never destroys an earlier result.
// Without a commit the temporary file is removed and the output is left
// exactly as it was. A device or pipe is written directly.
class StagedOutputFile {
public:
  // Fails with "FileNotWritable" when the output is empty, a folder or
  // read-only, or when no temporary file can be created beside it.
  explicit StagedOutputFile(const std::filesystem::path& output);
  ~StagedOutputFile();
  StagedOutputFile(const StagedOutputFile&) = delete;
  StagedOutputFile& operator=(const StagedOutputFile&) = delete;

  // A buffered byte stream into the temporary file.
  std::ostream& stream() { return out_; }
  void write(std::string_view bytes);
  // Flushes and closes the temporary file, then moves it into place. Fails
  // with "WriteError" when any write, the close or the move failed; the
  // output is then left as it was.
  void commit();

  const std::filesystem::path& target() const { return target_; }
  // Empty when the output is written directly.
  const std::filesystem::path& stagingPath() const { return staging_; }

private:
  void discard() noexcept;

  std::filesystem::path reported_;  // as the user named it
  std::filesystem::path target_;    // the file that is replaced, links followed
  std::filesystem::path staging_;
  std::vector<char> buffer_;
  std::ofstream out_;
  bool committed_ = false;
};
