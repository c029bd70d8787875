INSERT INTO sources VALUES ('matn','متن تالفيرا','المؤلف','https://example.org/matn','1.0','');
INSERT INTO chapters VALUES (1,'كتاب الطهارة',1);
INSERT INTO passages VALUES (1,1,1,'الطهارة شرط لصحة الصلاة',1,5);
