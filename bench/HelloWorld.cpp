// The floor for starting a C++ program: the standard library and nothing else.
#include <iostream>

int main()
{
    std::cout << "hello, world\n";
}
