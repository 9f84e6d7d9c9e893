// The only program the soak's editor may start: it ends at once, with
// success, whatever it is asked to do.
int main() {
    return 0;
}
