/* header /*/ -- */
-- line; end
INSERT INTO T VALUES ('it''s; {x} /* no */', "a;b");
SELECT 'Grüße' AS X FROM RDB$DATABASE; -- tail