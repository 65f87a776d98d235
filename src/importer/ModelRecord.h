// ModelRecord.h - a parse record's model record, owned until the generated model takes it.
#pragma once

#include <memory>

// The generator moves each element or binding into the model it builds, yet
// still reaches it through the parse record afterwards: get() keeps naming the
// record after release() has handed its ownership over.
template <class Record>
class ModelRecord {
public:
  ModelRecord() : owned_(std::make_unique<Record>()), record_(owned_.get()) {}

  Record& get() const { return *record_; }
  Record* operator->() const { return record_; }
  Record& operator*() const { return *record_; }

  // Whether ownership is still here (release() not yet called).
  bool isOwned() const { return owned_ != nullptr; }
  // Ownership of the record; null after the first call.
  std::unique_ptr<Record> release() { return std::move(owned_); }

private:
  std::unique_ptr<Record> owned_;
  Record* record_;
};
