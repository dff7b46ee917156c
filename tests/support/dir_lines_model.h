// A model of how the directory file pass splits a DIR file into lines, for
// the tests and the fuzz targets to check the reader against.
#pragma once

#include <string>
#include <vector>

// The lines of `bytes`: CR LF, LF and a lone CR end lines (CRs right before
// an LF are part of its end; k lone CRs in a row end k lines). A Ctrl-Z is
// never the end of the data: after text it ends the line and swallows a line
// end right after it; anywhere else it is dropped.
std::vector<std::string> DirTextLines(const std::string& bytes);
