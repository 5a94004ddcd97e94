INSERT INTO T VALUES (q'[it's; -- /* {x}]', Q'{a}b}', q'(a))', q'<'>', q'!;!', q'xyx', q'xx');
SELECT xq'[a' FROM T;
SET TERM ^ ;
EXECUTE BLOCK AS DECLARE S VARCHAR(20) = q'{begin; 'case'}'; BEGIN END^
