// Writes a few FSCommand scripts as seeds for fs_command_fuzz.
#include <fstream>
#include <string>

// Takes the output folder as its one argument and returns 1 without it.
int main(int argc, char** argv) {
    if (argc < 2) return 1;
    // Each script uses the fuzzer's format, one command per line with a tab before its argument.
    // The scripts include extreme numbers, empty list items and malformed arguments.
    const char* seeds[] = {
        "fas.win.setxy\t10,20\nfas.win.getrect\ta,b,c,d\nmoveplayerby\t-5,x",
        "setmovement\tbouncing,2147483647\nsetmovement\tontopofotherwindows,-9",
        "setmovement\tfollowthemousecursor,99\ngetmovement\tm,p",
        "exec\ttcommand:setcaption:hi\nexec\t_e2_82_ac\ndo\tt:fullscreen,640,480,32",
        "addmenuitems\ta,b,,c\nrenmenuitem\ta,z\nsetplayerbehavior\t2\nsetplayerbehavior\t3",
        "getnrwindows\tok,n\ngetwindowrectangle\tok,n,l,t,r,b\nmorpheus\tfas.win.setwh 5,5",
        "setmovement\tthrowing\nsetdragnotificationkey\tA\nballoon\ta,b,warning,false",
    };
    int i = 0;
    // The files are named seed0 to seed6 and written without a trailing newline.
    for (const char* seed : seeds) std::ofstream(std::string(argv[1]) + "/seed" + std::to_string(i++)) << seed;
    return 0;
}
