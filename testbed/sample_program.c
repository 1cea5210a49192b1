/* The sample medium's new main program, and the image fixtures of the tests: only their
   resources matter. */
int main(void) { return 0; }
