#pragma once
// The commands of rillmark-levels, callable from tests. Exit codes: 0 good,
// 1 a level fails its checks, 2 bad input, 3 the tool could not do its job.
#include <iosfwd>
#include <string>
#include <vector>

namespace rillmark::levels {

inline constexpr int kExitOk = 0, kExitLevel = 1, kExitUsage = 2, kExitTool = 3;

int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
std::string usage();

int validateCommand(const std::vector<std::string>& levels, std::ostream& out, std::ostream& err);
int solveCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int evalCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int renderCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int sheetCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int reportCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int generateCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int batchCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int figuresCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// Spearman's rank correlation of these scores with their order.
double spearmanWithOrder(const std::vector<double>& scores);
int ratingCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace rillmark::levels
