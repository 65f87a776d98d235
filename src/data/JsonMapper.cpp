// JsonMapper.cpp - the model file's reader and writer.
#include "data/JsonMapper.h"

#include "data/JSONProcess.h"
#include "data/JsonReader.h"
#include "data/JsonWriter.h"

// The locale only reaches the date reader, whose grammar has no words in
// it, so reading and writing are the same for every locale.
std::string JsonMapper::write(const JSONProcess& process) const { return JsonWriter::write(process); }

void JsonMapper::write(const JSONProcess& process, const std::function<void(std::string_view)>& sink) const {
  JsonWriter::write(process, sink);
}

std::unique_ptr<JSONProcess> JsonMapper::read(std::string_view text) const {
  return JsonReader::read(text);
}
