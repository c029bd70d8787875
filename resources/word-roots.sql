INSERT INTO word_roots VALUES ('الطهارة','طهر');
