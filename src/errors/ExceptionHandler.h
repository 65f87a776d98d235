// ExceptionHandler.h - the failure sink handed to the importer.
#pragma once

#include <exception>
#include <string>

// The importer reports notices and the failures of element starts here.
class ExceptionHandler {
public:
  virtual ~ExceptionHandler();

  virtual void notice(const std::string& message) = 0;
  // Receives a failure caught while handling an element start.
  virtual void logException(std::exception_ptr failure) = 0;
};
