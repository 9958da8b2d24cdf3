// Temporary entry point: replaced by the command line of the program.
int main() { return 0; }
