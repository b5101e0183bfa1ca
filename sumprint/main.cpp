// sumprint: the send summary of the return named by the one argument of its command line.

#include "sumprint/espera.h"
#include "sumprint/sumprint.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char *argv[])
{
    std::vector<std::string> argumentos(argv + 1, argv + argc);
    sumprint::pAvisaEsperas(std::cerr);
    return sumprint::Main(argumentos);
}
