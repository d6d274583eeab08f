#include "player/media_player.h"

namespace {

// Places a crop of the given length around the old centre on one axis,
// inside [0, sourceLength], with an even start.
void PlaceCropAxis(LONG& start, LONG& end, int length, int sourceLength) {
    int centre = (start + end) / 2;
    int newStart = centre - length / 2;
    if (newStart < 0)
        newStart = 0;
    else if (newStart + length > sourceLength)
        newStart = sourceLength - length;
    if (newStart > 0 && newStart % 2 != 0)
        ++newStart;
    start = newStart;
    end = newStart + length;
}

// An odd value becomes the next even one toward positive: 3 gives 4, -3
// gives -2 and -1 gives 0 (so a drag by -1 pixel does not move).
int EvenUp(int value) {
    return value % 2 != 0 ? value + 1 : value;
}

}  // namespace

BOOL CMediaPlayer::SetZoom(int level) {
    m_dZoomFactor = level > 1 ? 1.0 + 0.1 * level : 1.0;
    int width = EvenUp(static_cast<int>(m_nSourceWidth / m_dZoomFactor));
    int height = EvenUp(static_cast<int>(m_nSourceHeight / m_dZoomFactor));
    PlaceCropAxis(m_rcCrop.left, m_rcCrop.right, width, m_nSourceWidth);
    PlaceCropAxis(m_rcCrop.top, m_rcCrop.bottom, height, m_nSourceHeight);
    return 1;
}

BOOL CMediaPlayer::Pan(int dx, int dy) {
    dx = EvenUp(dx);
    dy = EvenUp(dy);
    if (m_rcCrop.left - dx >= 0 && m_rcCrop.right - dx <= m_nSourceWidth) {
        m_rcCrop.left -= dx;
        m_rcCrop.right -= dx;
    }
    if (m_rcCrop.top - dy >= 0 && m_rcCrop.bottom - dy <= m_nSourceHeight) {
        m_rcCrop.top -= dy;
        m_rcCrop.bottom -= dy;
    }
    return 1;
}
