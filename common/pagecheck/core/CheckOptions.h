// The page check's command line: a page file and what its road asked for.
//   pagecheck FILE --resolution X[,Y] --area X,Y,W,H (pixels at the resolution)
//             [--mode colour|gray|bw] [--turn 0|90|180|270] [--deskew DEGREES] [--rear] [--sheet N]
//             [--emphasis LEVEL]
#pragma once

#include <string>
#include <vector>

#include "PageCheck.h"

namespace pagecheck {

struct CheckOptions {
    std::string file;
    Request request;
};

// False, with the reason in `error`, for arguments it cannot take.
bool parseCheckOptions(const std::vector<std::string>& arguments, CheckOptions& options, std::string& error);

}  // namespace pagecheck
