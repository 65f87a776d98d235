// ExceptionHandler.cpp - out-of-line anchor for the interface's vtable.
#include "errors/ExceptionHandler.h"

ExceptionHandler::~ExceptionHandler() = default;
