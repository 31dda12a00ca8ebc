/* The smallest 32-bit Windows program that proves 32-bit programs start:
   the kernel (or its emulator) executes the 32-bit Wine loader, the prefix
   has its 32-bit system DLLs, and the console reaches us. The set-up and the
   test command look for the printed line, not only the exit code. */
#include <stdio.h>

int main(void)
{
    if (sizeof(void*) != 4)
        return 2;
    printf("probe32: a 32-bit Windows program ran\n");
    return 0;
}
