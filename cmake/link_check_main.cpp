// The empty program that a folder's link check links the folder's every object into (see
// cmake/folder_library.cmake); it is built, never run.
int main()
{
    return 0;
}
