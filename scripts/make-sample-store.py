#!/usr/bin/env python3
"""Writes the bundled sample store under examples/store in the store's code page (CP932).

The store is generated so that its bytes can be reviewed here; run this script again after
changing a text and commit both.
"""
import datetime
import os
import shutil

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "examples", "store")


def write(path, lines):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        for line in lines:
            f.write(line.encode("cp932") + b"\r\n")


def anchor(board, key, n):
    return ('<a href="../test/read.cgi/%s/%s/%d" target="_blank">&gt;&gt;%d</a>'
            % (board, key, n, n))


def post(name, mail, date, body):
    # A comma inside a field is stored as ＠｀.
    fields = [f.replace(",", "＠｀") for f in (name, mail, date, body)]
    return ",".join(fields)


def date(day, h, m, s, ident):
    week = "月火水木金土日"[datetime.date(2026, 12, day).weekday()]
    return "2026/12/%02d(%s) %02d:%02d:%02d ID:%s" % (day, week, h, m, s, ident)


NONAME = "名無しさん＠お腹いっぱい。"


def kankon_posts(board, key):
    return [
        post(NONAME, "", date(18, 21, 3, 11, "Kk3e9Qa0"),
             "既婚者が日々の出来事を語るスレです。 <br> 前スレが落ちたので立てました。 <br>  <br> "
             "荒らしはスルーでお願いします。"),
        post(NONAME, "sage", date(18, 21, 5, 40, "p0Xr2mZ1"), "&gt;&gt;1 乙です"),
        post("<b>嫁ラブ</b>", "", date(18, 21, 9, 2, "Ab12Cd34"),
             "今日は結婚記念日なので、早めに帰ります。 <br> ケーキを買って帰ろうかな。"),
        post(NONAME, "", date(18, 22, 0, 18, "ZzYyXx00"),
             anchor(board, key, 3) + " おめでとう！ <br> うちは先月だったけど忘れてて怒られた…"),
        post(NONAME, "sage", date(18, 22, 14, 7, "Qq7Ww8Ee"),
             "ケーキなら駅前の店が美味しいよ、と言いたいけど地域がわからん &amp; 遠いかも"),
        post(NONAME, "", date(19, 7, 30, 55, "Mm5Nn6Bb"),
             "朝から嫁に「&quot;燃えるゴミ&quot;は火曜だよ」と言われた。 <br>  <br>  <br> "
             "今日は月曜です。"),
        post(NONAME, "", date(19, 12, 1, 9, "Rr4Tt3Yy"),
             "家計簿アプリのおすすめある？ <br> 参考: http://example.com/kakeibo/ranking.html"),
    ]


def news_long_posts(board, key):
    topics = ["雨", "雪", "晴れ", "くもり", "強風", "霧"]
    posts = [post("ニュース速報＠天気", "", date(1, 6, 0, 0, "News0001"),
                  "各地の天気を伝えるスレです。 <br> 1日1回、各地の様子を書き込んでください。 <br> "
                  "まとめ: https://www.example.org/weather/matome")]
    for n in range(2, 131):
        day = 1 + n // 8
        t = topics[n % len(topics)]
        body = "%s地方は%sです。気温は%d度、湿度は%d%%。" % (
            ["北海道", "東北", "関東", "中部", "近畿", "中国", "四国", "九州"][n % 8], t, n % 30,
            40 + n % 50)
        if n % 5 == 0:
            body += " <br> " + anchor(board, key, n - 1) + " そっちも%sなのか" % t
        if n % 7 == 0:
            body += " <br>  <br> 傘を忘れずに、気をつけて。"
        if n % 11 == 0:
            body += " <br> 詳しくは ttp://example.jp/tenki/%d を見て" % n
        if n % 13 == 0:
            body += " <br> " + anchor(board, key, n - 3) + "-" + str(n - 1) + " まとめ乙"
        name = NONAME if n % 9 else "<b>気象マニア</b>"
        mail = "sage" if n % 4 == 0 else ""
        posts.append(post(name, mail, date(min(day, 21), n % 24, n % 60, (n * 7) % 60,
                                           "Wx%06d" % n), body))
    return posts


def pc_posts(board, key):
    return [
        post(NONAME, "", date(10, 20, 0, 1, "Lnx00001"),
             "Linuxで動く便利なツールを語るスレ <br> 公式: https://www.example.com/tools <br> "
             "ミラー: http://mirror.example.net/tools/index.html"),
        post(NONAME, "sage", date(10, 20, 11, 45, "Lnx00002"),
             "&gt;&gt;1 ミラーは www.example.net/tools/ でも行けるよ"),
        post("<b>古参</b>", "", date(10, 21, 2, 3, "Lnx00003"),
             "設定ファイルは ~/.config に置くのが今どきの流儀。 <br> "
             "a &lt; b &amp;&amp; b &gt; c みたいな条件も書ける"),
        post(NONAME, "", date(11, 8, 15, 30, "Lnx00004"),
             anchor(board, key, 2) + anchor(board, key, 3) + " 両方ありがとう、助かった"),
        post(NONAME, "", date(11, 9, 0, 0, "Lnx00005"),
             "カンマ区切りで書くと、こうなる：a,b,c"),
    ]


def short_posts(title_word, ident):
    return [
        post(NONAME, "", date(5, 19, 0, 0, ident + "01"), "%sについて語りましょう。" % title_word),
        post(NONAME, "sage", date(5, 19, 3, 0, ident + "02"),
             "&gt;&gt;1 <br> 乙 <br>  <br>  <br>  <br> 待ってた"),
        post(NONAME, "", date(6, 1, 30, 0, ident + "03"), ""),
    ]


def index_line(status, importance, title, server, board, key, count, fetched, written,
               board_name, memo):
    fields = ["1", str(status), str(importance + 5), title, server, board, key, "1700000000",
              str(count), str(count * 180), fetched, written, board_name, "0", "0", "0", "0",
              memo, "0", "0", "0"]
    assert len(fields) == 21
    return "\t".join(fields)


THREADS = [
    # server, board, key, title, status, importance, fetched, written, board name, memo, posts
    ("anago.bbs.example.jp", "kankon", "1734000001", "既婚男性が語るスレ Part12", 0, 0,
     "2026/12/20 21:15:03", "2026/12/19 12:01:09", "既婚男性", "", kankon_posts),
    ("anago.bbs.example.jp", "kankon", "1734000002", "【悲報】嫁の料理が美味しすぎる件", 112, 2,
     "2026/11/30 08:00:00", "2026/11/02 22:10:45", "既婚男性", "お気に入り", kankon_posts),
    ("hayabusa.bbs.example.jp", "news", "1734000003", "ニュース速報 今日の天気 Part7", 0, 1,
     "2026/12/21 06:30:00", "2026/12/21 06:28:11", "ニュース速報", "長いスレ", news_long_posts),
    ("hayabusa.bbs.example.jp", "news", "1734000004", "ｶﾞﾝﾀﾞﾑ新作発表", 0, 0,
     "2026/12/15 18:00:00", "2026/12/15 17:59:30", "ニュース速報", "",
     lambda b, k: short_posts("ガンダム", "Gd")),
    ("kohada.bbs.example.jp", "pc", "1734000005", "Linuxで動くツールを語るスレ", 0, 3,
     "2026/12/11 09:05:00", "2026/12/11 09:00:00", "パソコン", "リンク多め", pc_posts),
    ("kohada.bbs.example.jp", "pc", "1734000006", "キーボード談義 ～打鍵感～", 112, -1,
     "2026/10/01 10:10:10", "2026/09/28 23:59:59", "パソコン", "",
     lambda b, k: short_posts("キーボード", "Kb")),
    ("kohada.bbs.example.jp", "anime", "1734000007", "今期アニメ総合 Part3", 112, 0,
     "2026/09/30 00:00:00", "2026/09/29 23:00:00", "アニメ", "", lambda b, k: short_posts("今期アニメ", "An")),
    ("anago.bbs.example.jp", "kankon", "1734000008", "家計のやりくりスレ", 0, -3,
     "2026/12/01 12:00:00", "2026/11/30 20:20:20", "既婚男性", "あとで読む",
     lambda b, k: short_posts("家計", "Kk")),
    ("hayabusa.bbs.example.jp", "news", "1734000009", "【速報】新しい祝日が決定", 112, 3,
     "2026/08/11 07:00:00", "2026/08/10 21:00:00", "ニュース速報", "重要",
     lambda b, k: short_posts("祝日", "Sk")),
    ("kohada.bbs.example.jp", "pc", "1734000010", "ABC予想を語るスレ", 0, 0,
     "2026/12/22 01:00:00", "2026/12/21 23:45:00", "パソコン", "", lambda b, k: short_posts("ABC予想", "Ab")),
    ("hayabusa.bbs.example.jp", "kankon", "1734000012", "二度目の結婚式の話", 0, 1,
     "2026/12/05 15:00:00", "", "既婚女性", "メモ：友人に教える",
     lambda b, k: short_posts("結婚式", "Wd")),
    ("kohada.bbs.example.jp", "anime", "1734000013", "ﾛﾎﾞｯﾄｱﾆﾒ総合", 0, 2,
     "2026/12/18 22:22:22", "2026/12/18 22:20:00", "アニメ", "", lambda b, k: short_posts("ロボット", "Rb")),
]

MISSING = "anago.bbs.example.jp\\kankon\\1734000011.idx"


def main():
    if os.path.isdir(ROOT):
        shutil.rmtree(ROOT)
    favorites = []
    for (server, board, key, title, status, importance, fetched, written, board_name, memo,
         make_posts) in THREADS:
        posts = make_posts(board, key)
        base = os.path.join(ROOT, "log", server, board, key)
        write(base + ".idx", [index_line(status, importance, title, server, board, key,
                                         len(posts), fetched, written, board_name, memo)])
        write(base + ".dat", posts)
        favorites.append("%s\\%s\\%s.idx" % (server, board, key))
        if key == "1734000010":
            favorites.append(MISSING)
    write(os.path.join(ROOT, "favorite.idx"), favorites)


if __name__ == "__main__":
    main()
