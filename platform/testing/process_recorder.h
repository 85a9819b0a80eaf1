#pragma once

#include <string>
#include <vector>

#include "plat/system.h"

namespace plat::fake {

// While it lives, processes are recorded instead of started; each start
// counts as started.
class ProcessRecorder {
public:
    using Start = std::vector<std::string>;  // the program, then its arguments

    ProcessRecorder()
        : previous_(plat::set_process_starter([this](const std::string& program, const std::vector<std::string>& args) {
              Start start{program};
              start.insert(start.end(), args.begin(), args.end());
              starts.push_back(std::move(start));
              return true;
          })) {}
    ~ProcessRecorder() { plat::set_process_starter(previous_); }
    ProcessRecorder(const ProcessRecorder&) = delete;
    ProcessRecorder& operator=(const ProcessRecorder&) = delete;

    std::vector<Start> starts;

private:
    plat::ProcessStarter previous_;
};

}  // namespace plat::fake
