# SPDX-License-Identifier: GPL-2.0-or-later
# The walker of bench/play-figures: reads one capture of the playfield and says which arrow key
# to press so that the face keeps away from the chasers. The capture comes with the face as P,
# the chasers as C, dots as '.', blanks as ' ' and everything else as '#' (one byte a screen
# column). Variables: want (the arrow last pressed: U, D, L, R or -), prow and pcol (where the
# face stood at the last look, -1 when unknown), speed (chaser steps a pass, 1 or more), rest
# (1: a key was sent a moment ago, so that another is sent only for safety).
# Prints the key to press (or - for none) and the face's row and board column.
#
# The face keeps its way until a wall and turns into the key last pressed where it can; a chaser
# turns towards the face. Each way out of the face's cell is scored by how many cells the face
# reaches that way before any chaser can (chaser distances counted without the tunnel, which
# only the face passes); the best way's farthest such cell is the route, and the key pressed is
# the one under which the face's own rule follows that route longest.

function open_for_face(r, c) {
    if (r < 2 || r > 23 || c < 0 || c > 39) return 0
    if (r >= 12 && r <= 15 && c >= 17 && c <= 22) return 0  # the pen and its gate
    return cell[r, c] != "#"
}
# The cell one step from (r, c) in direction d, as the face moves: into nr, nc.
function face_step(r, c, d) {
    nr = r + dr[d]; nc = c + dc[d]
    if (r == 12 && (nc <= 1 || nc >= 38) && dc[d] != 0) { nr = 12; nc = 39 - c }
    return open_for_face(nr, nc)
}

BEGIN {
    dirs = "ULRD"
    dr["U"] = -1; dc["U"] = 0; dr["D"] = 1; dc["D"] = 0
    dr["L"] = 0; dc["L"] = -1; dr["R"] = 0; dc["R"] = 1
    if (speed < 1) speed = 1
}
NR >= 2 && NR <= 23 {
    for (c = 0; c <= 39; ++c) {
        ch = substr($0, 2 * c + 1, 1)
        if (ch == "") ch = " "
        cell[NR, c] = ch
        if (ch == "P") { fr = NR; fc = c; seen = 1 }
        if (ch == "C") { chasers[++nch] = NR SUBSEP c }
    }
}
END {
    if (!seen) { print "-", -1, -1; exit }
    # Chaser distances: a breadth-first walk from every chaser at once, over every open cell
    # (the pen too), without the tunnel.
    head = 0; tail = 0
    for (i = 1; i <= nch; ++i) { dchase[chasers[i]] = 0; queue[tail++] = chasers[i] }
    while (head < tail) {
        key = queue[head++]; split(key, rc, SUBSEP); r = rc[1]; c = rc[2]
        for (k = 1; k <= 4; ++k) {
            d = substr(dirs, k, 1); r2 = r + dr[d]; c2 = c + dc[d]
            if (r2 < 2 || r2 > 23 || c2 < 0 || c2 > 39 || cell[r2, c2] == "#") continue
            if ((r2, c2) in dchase) continue
            dchase[r2, c2] = dchase[key] + 1; queue[tail++] = r2 SUBSEP c2
        }
    }
    # Which way the face is going, from where it stood at the last look.
    heading = ""
    if (prow >= 0) {
        mr = fr - prow; mc = fc - pcol
        if (mr == 0 && mc != 0) heading = (mc > 0) == (mc < 10 && mc > -10) ? "R" : "L"
        else if (mc == 0 && mr != 0) heading = mr > 0 ? "D" : "U"
        else if (mr != 0 && mc != 0) heading = want
    }
    if (heading == "-") heading = ""

    far = 1000
    best = ""; best_score = -1e9
    for (k = 1; k <= 4; ++k) {
        d = substr(dirs, k, 1)
        if (!face_step(fr, fc, d) || cell[nr, nc] == "C") continue
        split("", dist); split("", from)
        first = nr SUBSEP nc
        dist[first] = 1; head = 0; tail = 0; queue[tail++] = first
        count = 0; target = first
        while (head < tail) {
            key = queue[head++]; split(key, rc, SUBSEP); r = rc[1]; c = rc[2]
            dcase = (key in dchase) ? dchase[key] : far
            if (speed * dist[key] >= dcase) continue  # a chaser may be there first: no way on
            ++count
            if (dist[key] > dist[target]) target = key
            for (j = 1; j <= 4; ++j) {
                e = substr(dirs, j, 1)
                if (!face_step(r, c, e) || cell[nr, nc] == "C") continue
                if (nr == fr && nc == fc) continue
                if ((nr, nc) in dist) continue
                dist[nr, nc] = dist[key] + 1; from[nr, nc] = key; queue[tail++] = nr SUBSEP nc
            }
        }
        # the cells won that way first, then how far the nearest chaser is from the first one
        # (the way the face goes, or was last sent, counts half as much again: a route kept is a key
        # not sent)
        if (d == heading || d == want) count += count / 2
        score = count * 1000 + ((first in dchase) ? (dchase[first] < 999 ? dchase[first] : 999) : 999)
        if (score > best_score) {
            best_score = score; best = d; n = 0
            for (key = target; key != first; key = from[key]) route[++n] = key
            route_len = n + 1; route_cells[1] = first
            for (i = 1; i <= n; ++i) route_cells[i + 1] = route[n - i + 1]
        }
    }
    if (best == "") { print "-", fr, fc; exit }

    # The key under which the face's rule follows the route longest; the key already pressed
    # is kept while it follows the route for three steps (or the whole of a shorter one) and wins a
    # tie, so that a key is sent only when the route needs it.
    choice = want; choice_len = -1
    for (k = 0; k <= 4; ++k) {
        w = k == 0 ? want : substr(dirs, k, 1)
        if (w == "-") continue
        r = fr; c = fc; h = heading; len = 0; off = 0; safe = 1
        for (i = 1; i <= 12; ++i) {
            if (face_step(r, c, w)) h = w
            else if (h == "" || !face_step(r, c, h)) break
            if (i <= 4 && (nr SUBSEP nc) in dchase && speed * i >= dchase[nr, nc]) safe = 0
            if (i > route_len || nr SUBSEP nc != route_cells[i]) off = 1
            if (!off) ++len
            r = nr; c = nc
        }
        # Resting (a key went a moment ago), the key already pressed is kept while it walks the
        # face on and keeps it out of the chasers' reach for four steps.
        if (k == 0 && rest && i > 1 && safe) { choice_len = len; break }
        if (len > choice_len) { choice_len = len; choice = w }
        # the key already pressed is kept while it follows the route a few steps
        if (k == 0 && (len >= 3 || len >= route_len)) break
    }
    if (choice_len <= 0) choice = best
    print (choice == want ? "-" : choice), fr, fc
}
