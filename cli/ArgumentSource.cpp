#include "cli/ArgumentSource.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>

#include "cli/Commands.h"

namespace pelvane::cli {

namespace {

std::string readAll(std::istream& in) {
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

std::string ArgumentSource::Text(const std::string& parameter, const std::string& value) {
  if (!value.starts_with('@')) return value;
  const std::string path = value.substr(1);
  if (path == "-") {
    if (stdinRead_)
      throw UsageError("Parameter " + parameter +
                       ": standard input is already read for another parameter");
    stdinRead_ = true;
    return readAll(std::cin);
  }
  std::ifstream file(path, std::ios::binary);
  if (!file)
    throw UsageError("Parameter " + parameter + ": cannot read " + path + ": " +
                     std::strerror(errno));
  return readAll(file);
}

}  // namespace pelvane::cli
