#include <cstdio>

#include "driver/exit_codes.h"
#include "driver/run_frame.h"

int main(int argc, char* argv[]) {
    int status = ExitStatusOf(RunFrame(argc, argv));
    std::fflush(stdout);
    return status;
}
