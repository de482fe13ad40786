// Does nothing: what the dynamic loader alone costs for quillmoor's libraries.
int main() { return 0; }
