/*
 * Channels: the files the toolkit reads and writes itself (images, option
 * files, PostScript) are C library streams, and a channel is the stream.
 * Each operation returns what the stream call returns.  Channels by name
 * and channel options other than binary translation are not offered.
 *
 * The comparison of option names with typed words, shared by the commands
 * that take creation and configuration options, lives here too.
 */
#include <fcntl.h>
#include "langInt.h"

/* Perl defines O_BINARY as 0 where text and binary files do not differ. */
#if O_BINARY
#include <io.h> /* setmode */
#endif

/* Opens path with the stream mode; NULL with "Cannot open '<path>' in mode
 * '<mode>'" as result on failure.  The permissions are not used: a new
 * file gets the process's default mode. */
Zel_Channel Zel_ChannelOpen(LangInterp *interp, const char *path, const char *mode, int) {
    FILE *stream = fopen(path, mode);
    if (!stream && interp) {
        dTHX;
        SV *message = sv_2mortal(newSVpvf("Cannot open '%s' in mode '%s'", path, mode));
        Zel_ResetResult(interp);
        Zel_AppendToResult(interp, SvPVX(message), NULL);
    }
    return stream;
}

/* Channels by name are not offered: always NULL, with the message
 * "Zel_GetChannel <name> not implemeted" as result. */
Zel_Channel Zel_GetChannel(LangInterp *interp, const char *name, int *) {
    if (interp) {
        dTHX;
        SV *message = sv_2mortal(newSVpvf("Zel_GetChannel %s not implemeted", name));
        Zel_ResetResult(interp);
        Zel_AppendToResult(interp, SvPVX(message), NULL);
    }
    return NULL;
}

/* Reads up to count bytes; returns the count read. */
int Zel_ChannelRead(Zel_Channel channel, char *buffer, int count) {
    return count > 0 ? (int)fread(buffer, 1, (size_t)count, channel) : 0;
}

/* Writes length bytes (-1: up to the NUL); returns the count written. */
int Zel_ChannelWrite(Zel_Channel channel, const char *bytes, int length) {
    size_t n = length < 0 ? strlen(bytes) : (size_t)length;
    return (int)fwrite(bytes, 1, n, channel);
}

/* Seeks as fseek does; the new position, or -1 when the seek fails. */
long Zel_ChannelSeek(Zel_Channel channel, long offset, int whence) {
    if (fseek(channel, offset, whence) != 0) return -1;
    return ftell(channel);
}

/* 1 when the stream's end-of-file indicator is set, else 0. */
int Zel_ChannelAtEnd(Zel_Channel channel) { return feof(channel) ? 1 : 0; }

/* Closes the stream; fclose's result. */
int Zel_ChannelClose(LangInterp *, Zel_Channel channel) { return fclose(channel); }

/* Puts a stream's descriptor into binary mode where the C library tells
 * text from binary files; elsewhere every stream already is binary. */
static void SetBinary(FILE *stream) {
#if O_BINARY
    setmode(fileno(stream), O_BINARY);
#else
    (void)stream;
#endif
}

/*
 * Sets a channel option.  "-translation" (whole word, the "-" optional) with
 * the value "binary" makes the stream binary; anything else only warns
 * "Set option <option>=<value> on channel <fd>".  Always 0.
 */
int Zel_ChannelSetOption(LangInterp *, Zel_Channel channel, const char *option, const char *value) {
    /* the length includes the NUL, so that a mere prefix does not match */
    if (LangOptionNameCompare("-translation", option, (int)strlen(option) + 1) == 0 && strcmp(value, "binary") == 0) {
        SetBinary(channel);
        return 0;
    }
    dTHX;
    warn("Set option %s=%s on channel %d", option, value, fileno(channel));
    return 0;
}

/*
 * Compares an option name with a typed word: 0 when the word names the
 * option, else the difference of the first differing bytes (option minus
 * word, as signed chars).  One leading "-" of each is skipped; at most
 * length bytes of the word count (length <= 0: the whole word; a skipped "-"
 * counts as one of them), so a word names an option it is a prefix of.
 */
int LangOptionNameCompare(const char *name, const char *word, int length) {
    int n = length > 0 ? length : (int)strlen(word);
    if (*name == '-') name++;
    if (*word == '-') {
        word++;
        n--;
    }
    for (; n > 0; n--, name++, word++) {
        int diff = (signed char)*name - (signed char)*word;
        if (diff != 0 || *word == '\0') return diff;
    }
    return 0;
}
