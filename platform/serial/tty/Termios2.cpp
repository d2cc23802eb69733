/*
 * Carries line settings between TRawLine and the kernel's termios2, with the speed as a plain
 * number instead of a rate code in the flags. Both calls strip the rate bits from CFlag, so flags
 * can be compared without the speed mixed in.
 */
#include "platform/serial/tty/Termios2.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

TSysResult GetRawLine(int fd, TRawLine& line)
{
    struct termios2 tio {};
    const TSysResult r = SysCall("ioctl(TCGETS2)", ::ioctl(fd, TCGETS2, &tio));
    if (!r.Ok())
        return r;
    line.IFlag = tio.c_iflag;
    line.OFlag = tio.c_oflag;
    line.CFlag = tio.c_cflag & ~(CBAUD | CIBAUD);
    line.LFlag = tio.c_lflag;
    line.VMin = tio.c_cc[VMIN];
    line.VTime = tio.c_cc[VTIME];
    line.Speed = tio.c_ospeed;
    return r;
}

TSysResult SetRawLine(int fd, const TRawLine& line)
{
    struct termios2 tio {};
    // The settings in force are read first so that the fields not assigned below go back
    // unchanged.
    const TSysResult got = SysCall("ioctl(TCGETS2)", ::ioctl(fd, TCGETS2, &tio));
    if (!got.Ok())
        return got;
    tio.c_iflag = line.IFlag;
    tio.c_oflag = line.OFlag;
    tio.c_lflag = line.LFlag;
    // CIBAUD left 0 makes the input speed follow the output speed.
    tio.c_cflag = (line.CFlag & ~(CBAUD | CIBAUD)) | BOTHER;
    tio.c_ispeed = line.Speed;
    tio.c_ospeed = line.Speed;
    tio.c_cc[VMIN] = line.VMin;
    tio.c_cc[VTIME] = line.VTime;
    return SysCall("ioctl(TCSETS2)", ::ioctl(fd, TCSETS2, &tio));
}
