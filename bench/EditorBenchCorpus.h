#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QRandomGenerator>

// The editor benches' text: source-like lines ("    let v12 = f(34, \"xxxx\") // n"), every 17th
// with a two-byte character; 2.2 million of them make about 100 MB. Written in 1 MB pieces.
inline void writeEditorBenchCorpus(QIODevice& device, int lines)
{
    QRandomGenerator random(7);
    QByteArray chunk;
    for (int line = 0; line < lines; ++line) {
        chunk += "    let v" + QByteArray::number(line) + " = f(" + QByteArray::number(random.bounded(100)) + ", \"";
        chunk += QByteArray(int(random.bounded(4, 16)), 'x');
        chunk += line % 17 == 0 ? "\") // \xc3\xa9\n" : "\") // n\n";
        if (chunk.size() > (1 << 20)) {
            device.write(chunk);
            chunk.clear();
        }
    }
    device.write(chunk);
}
