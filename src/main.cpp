// main.cpp - the executable's entry.
int main() { return 1; }
