// An executable that only carries a version block, for the version library's tests.
int main() {
    return 0;
}
